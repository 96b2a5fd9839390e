// An environment variable set (or unset) for the life of the object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

struct scoped_env {
  std::string name;
  std::optional<std::string> old;
  scoped_env(std::string n, const std::optional<std::string>& value) : name(std::move(n)) {
    if (const char* was = std::getenv(name.c_str())) old = was;
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~scoped_env() {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;
};
