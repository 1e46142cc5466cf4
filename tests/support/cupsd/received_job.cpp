#include "received_job.h"

namespace vqsupport {

ReceivedJob Receive(const PrivateCupsd& cupsd, SocketListener& listener, int job,
                    const std::string& name, int seconds) {
  ReceivedJob r;
  r.end = cupsd.WaitForJob(job, seconds);
  // A job that did not complete may still have sent part of a stream: take it if it is there.
  r.stream = listener.Next(r.end.completed ? 30 : 1);
  if (r.stream) {
    r.streamPath = cupsd.root() + "/" + name + ".bin";
    WriteFile(r.streamPath, *r.stream, 0600);
  }
  if (!r.end.completed)
    r.problem =
        "job " + std::to_string(job) + " ended " + r.end.Describe() + "\n" + cupsd.LogTail();
  else if (!r.stream)
    r.problem = "nothing reached the printer\n" + cupsd.LogTail();
  return r;
}

RunResult RunInspect(const std::string& program, const std::string& streamPath,
                     const std::vector<std::string>& arguments) {
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  args.push_back(streamPath);
  RunOptions options;
  options.seconds = 60;
  return Run(args, options);
}

}  // namespace vqsupport
