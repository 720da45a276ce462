/*
 * Wraps one Boost.Asio io_context, run by a single thread, behind EventLoop, FdWatch and Alarm.
 * The work guard keeps Run from returning while nothing is pending. FdWatch and Alarm reach the
 * context through their friendship with EventLoop. Each watch and alarm has a shared generation
 * counter: Cancel bumps it and cancels the Asio wait, and Guarded drops any completion of an older
 * generation.
 */
#include "peers/server/event_loop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>

namespace qorv::server {

namespace asio = boost::asio;

struct EventLoop::Impl {
  // A concurrency hint of 1 tells Asio that only one thread runs the context.
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work =
      asio::make_work_guard(context);
};

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {}
EventLoop::~EventLoop() = default;

void EventLoop::Run() {
  for (;;) {
    try {
      // run returns normally only after Stop. A handler that throws leaves run early without
      // stopping the context, so the loop reports it and calls run again, and handlers still
      // queued are kept.
      impl_->context.run();
      return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "QorvServer: event loop: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "QorvServer: event loop: unknown failure\n");
    }
  }
}

void EventLoop::Stop() {
  impl_->context.stop();
}

void EventLoop::Post(std::function<void()> callback) {
  asio::post(impl_->context, std::move(callback));
}

namespace {

// A completion already queued when its wait was cancelled or replaced still arrives
// with success: each wait carries the generation it was started in, and only a wait
// of the current generation calls back.
using Generation = std::shared_ptr<uint64_t>;

template <typename Callback>
auto Guarded(const Generation& generation, Callback callback) {
  // The lambda captures the shared counter and its value when the wait starts. Worked case: a wait
  // starts at generation 3 and Cancel makes it 4. A success completion that was already queued
  // then sees 4 != 3 and is dropped.
  return [generation, expected = *generation,
          callback = std::move(callback)](boost::system::error_code ec) {
    if (ec != asio::error::operation_aborted && *generation == expected) callback();
  };
}

}  // namespace

struct FdWatch::Impl {
  Impl(asio::io_context& context, int fd) : descriptor(context, fd) {}
  asio::posix::stream_descriptor descriptor;
  Generation generation = std::make_shared<uint64_t>(0);
};

FdWatch::FdWatch(EventLoop& loop, int fd)
    : impl_(std::make_unique<Impl>(loop.impl_->context, fd)) {}

FdWatch::~FdWatch() {
  Cancel();
  // release detaches the fd from the descriptor, so destroying the descriptor does not close the
  // caller's socket.
  impl_->descriptor.release();  // the socket belongs to the caller
}

void FdWatch::OnReadable(std::function<void()> callback) {
  impl_->descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                               Guarded(impl_->generation, std::move(callback)));
}

void FdWatch::Cancel() {
  ++*impl_->generation;
  boost::system::error_code ignored;
  impl_->descriptor.cancel(ignored);
}

struct Alarm::Impl {
  explicit Impl(asio::io_context& context) : timer(context) {}
  asio::steady_timer timer;
  Generation generation = std::make_shared<uint64_t>(0);
};

Alarm::Alarm(EventLoop& loop) : impl_(std::make_unique<Impl>(loop.impl_->context)) {}
Alarm::~Alarm() {
  Cancel();
}

void Alarm::Set(std::chrono::milliseconds delay, std::function<void()> callback) {
  // Cancelling first moves to a new generation, so the wait being replaced can never call back
  // after the new one is set.
  Cancel();
  impl_->timer.expires_after(delay);
  impl_->timer.async_wait(Guarded(impl_->generation, std::move(callback)));
}

void Alarm::Cancel() {
  ++*impl_->generation;
  impl_->timer.cancel();
}

}  // namespace qorv::server
