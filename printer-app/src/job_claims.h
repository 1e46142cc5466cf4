// Which jobs the print callback has taken, so that a job started twice is printed once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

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
    const Key key{printerId, jobId};
    const auto [it, first] = claimed_.emplace(key, false);
    if (first) {
      // A second start follows the first within moments: a window of the latest claims is
      // enough, and keeps memory flat however many jobs pass.
      order_.push_back(key);
      while (order_.size() > kWindow && claimed_[order_.front()]) {
        claimed_.erase(order_.front());
        order_.pop_front();
      }
      return true;
    }
    done_.wait(lock, [&] { return claimed_[key]; });
    return false;
  }
  void Done(int printerId, int jobId) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = claimed_.find({printerId, jobId}); it != claimed_.end()) it->second = true;
    }
    done_.notify_all();
  }

 private:
  using Key = std::pair<int, int>;  // printer id, job id (negated for a raster job's start)
  static constexpr std::size_t kWindow = 256;
  std::mutex mutex_;
  std::condition_variable done_;
  std::map<Key, bool> claimed_;  // -> its first start has finished
  std::deque<Key> order_;        // claims, oldest first
};

}  // namespace printerapp
