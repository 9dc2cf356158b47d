#pragma once
// A vector borrowed for the length of a call and handed back with its room, so that work done
// every frame (a copy of a list that callbacks may change, a list of results) takes no heap block
// once it has run a few times. Calls that nest borrow one each.
#include <utility>
#include <vector>

namespace fh {

template <class T>
class ScratchVector {
public:
  ScratchVector() {
    auto& pool = spare();
    if (!pool.empty()) {
      list_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~ScratchVector() {
    list_.clear();
    spare().push_back(std::move(list_));
  }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;

  std::vector<T>& operator*() { return list_; }
  std::vector<T>* operator->() { return &list_; }

private:
  static std::vector<std::vector<T>>& spare() {
    thread_local std::vector<std::vector<T>> pool;
    return pool;
  }
  std::vector<T> list_;
};

}  // namespace fh
