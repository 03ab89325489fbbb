// A lookup a test counts on (GetComponent, a child by name): the test fails and stops at once when
// it comes back empty, and the code after it reads a reference the compiler knows is there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <source_location>

namespace lt::testing_support {

template <class T>
T& Must(T* p, std::source_location where = std::source_location::current()) {
  if (p == nullptr) [[unlikely]] {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "expected an object, got nullptr";
    std::abort();  // ctest runs each test in a process of its own
  }
  return *p;
}

}  // namespace lt::testing_support
