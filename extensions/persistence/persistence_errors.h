// The errors the record savers raise to their callers.
#pragma once

#include <stdexcept>
#include <string>

namespace lt::ext {

// A file that cannot be opened, read, written or replaced, or a record file whose content is damaged.
class PersistenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Save was handed no record.
class NullDataError : public std::invalid_argument {
 public:
  NullDataError() : std::invalid_argument("Data cannot be null") {}
};

}  // namespace lt::ext
