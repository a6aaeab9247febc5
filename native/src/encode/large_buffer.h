#pragma once
// A byte buffer for whole-image scratch data, not zero-filled, on huge pages where the system
// has them (base/large_block.h).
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
