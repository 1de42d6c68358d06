// The process-wide slot behind an installable facility: a built-in fallback
// answers until a backend is installed, and installing hands back the
// previous one.
#pragma once
#include <memory>
#include <mutex>

namespace platform {

template <class Service>
class BackendSlot {
 public:
  constexpr explicit BackendSlot(Service& fallback) : fallback_(fallback), current_(&fallback) {}

  Service& Current() const { return *current_; }

  std::unique_ptr<Service> Install(std::unique_ptr<Service> backend) {
    std::lock_guard<std::mutex> lock(lock_);
    std::unique_ptr<Service> previous = std::move(installed_);
    installed_ = std::move(backend);
    current_ = installed_ ? installed_.get() : &fallback_;
    return previous;
  }

 private:
  Service& fallback_;
  std::mutex lock_;
  std::unique_ptr<Service> installed_;
  Service* current_;
};

}  // namespace platform
