#include "base/temporary_name.h"

#include <random>

#include "base/durable_file.h"

namespace pictavo {

namespace {
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 12;
}  // namespace

std::string new_temporary_name(std::string_view target_name) {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string name(target_name);
  name.append(kTemporaryInfix);
  for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) name.push_back(kAlphabet[pick(source)]);
  return name;
}

bool is_temporary_name(std::string_view file_name, std::string_view target_name) {
  if (file_name.size() != target_name.size() + kTemporaryInfix.size() + kTemporaryRandomLength) return false;
  if (file_name.substr(0, target_name.size()) != target_name) return false;
  return file_name.substr(target_name.size(), kTemporaryInfix.size()) == kTemporaryInfix;
}

}  // namespace pictavo
