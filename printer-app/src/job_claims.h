// Which jobs the print callback has taken, so that a job started twice is printed once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>

namespace printerapp {

// The jobs the print callback has taken. PAPPL 1.3.1 can start one job in two threads when a new
// job arrives as the previous one finishes. The second start must neither print the job again
// nor end before the first: PAPPL removes the job's document when a start ends.
class JobClaims {
 public:
  // True for the first claim of a job. A later claim waits until the first is done, then
  // answers false.
  bool Claim(int printerId, int jobId) {
    std::unique_lock lock(mutex_);
    auto& jobs = claimed_[printerId];
    const auto [it, first] = jobs.emplace(jobId, false);
    if (first) {
      // Job ids only grow: keep a window of recent ones so that memory stays flat.
      while (jobs.size() > kWindow && jobs.begin()->second) jobs.erase(jobs.begin());
      return true;
    }
    done_.wait(lock, [&] { return claimed_[printerId][jobId]; });
    return false;
  }
  void Done(int printerId, int jobId) {
    {
      std::lock_guard lock(mutex_);
      claimed_[printerId][jobId] = true;
    }
    done_.notify_all();
  }

 private:
  static constexpr std::size_t kWindow = 4096;
  std::mutex mutex_;
  std::condition_variable done_;
  std::map<int, std::map<int, bool>> claimed_;  // job id -> its first start has finished
};

}  // namespace printerapp
