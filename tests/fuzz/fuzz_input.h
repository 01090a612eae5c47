#pragma once

// A fuzzer's input, read a byte at a time; 0 once it has run out.

#include <cstddef>
#include <cstdint>

namespace cubenet::fuzzing {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return size_ == 0; }
  int Left() const { return static_cast<int>(size_); }
  int Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace cubenet::fuzzing
