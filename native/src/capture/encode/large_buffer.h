#pragma once
// A byte buffer for whole-image scratch data. It is not zero-filled, and on Linux it asks for
// huge pages: first-touch page faults on tens of megabytes otherwise cost more than filtering.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pictavo {

class LargeBuffer {
 public:
  explicit LargeBuffer(std::size_t size);
  std::uint8_t* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, Free> data_;
  std::size_t size_ = 0;
};

}  // namespace pictavo
