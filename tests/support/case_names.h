#pragma once
// Names for the cases of parameterised suites, made from what each case tests, so that a case
// keeps its name from build to build. gtest allows letters, digits and underscores: any other
// run of characters becomes one underscore, and a minus sign before a digit becomes "minus".
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

inline std::string case_name(const std::string& text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) != 0) {
      name += static_cast<char>(c);
    } else if (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      name += name.empty() || name.back() == '_' ? "minus" : "_minus";
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// The generator for cases that carry their name in a field `name`.
struct CaseNameField {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return case_name(info.param.name);
  }
};

// A number in hexadecimal as the PC's documents write it: FF80h.
inline std::string hex_name(uint32_t value) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), DIGITS[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits + "h";
}
