// ThreadLoan: a value each thread keeps from call to call, so that a steady
// stream of calls allocates nothing once it has grown, lent to one user at
// a time. A loan takes the thread's value while it is free; a loan made
// while it is out (a decode started from inside a receiver's call) gets a
// value of its own, which goes with the loan. "Tag" tells apart the values
// of different users of the same type. Used by one thread.
#ifndef QJT_CORE_THREAD_LOAN_H
#define QJT_CORE_THREAD_LOAN_H

namespace qjt {

template <typename T, typename Tag>
class ThreadLoan {
 public:
  ThreadLoan() : held_(!Kept().lent) {
    if (held_) Kept().lent = true;
  }
  ~ThreadLoan() {
    if (held_) Kept().lent = false;
  }
  ThreadLoan(const ThreadLoan&) = delete;
  ThreadLoan& operator=(const ThreadLoan&) = delete;

  // The value lent: the thread's, or this loan's own.
  T& get() { return held_ ? Kept().value : own_; }
  // Whether the value is the thread's, kept after the loan.
  bool IsThreads() const { return held_; }

 private:
  struct Slot {
    T value;
    bool lent = false;
  };
  static Slot& Kept() {
    static thread_local Slot slot;
    return slot;
  }

  bool held_;
  T own_{};
};

}  // namespace qjt

#endif  // QJT_CORE_THREAD_LOAN_H
