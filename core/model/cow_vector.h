// core/model/cow_vector.h: a vector whose copies share their elements until one is changed.
//
// Undo keeps a snapshot of the book per step; each snapshot used to copy every layer's strokes,
// every element and panel. With this type a copy shares one buffer, and the first change of any
// copy gives it a buffer of its own: editing one layer copies only that layer's list.
//
// A drop-in for std::vector: reading through a const object shares; every access that could
// change an element (non-const operator[], at, front, back, data, begin, end, and the modifiers)
// first makes the buffer this object's own when another copy shares it.
//
// An access that hands out a reference, pointer or iterator lends the buffer out: what it
// handed out may still be written through after the object is copied (take a reference, push
// an undo snapshot, then edit). A lent buffer is therefore never shared: copying this object
// copies its elements, exactly as a vector would, until `end_loans()` says no such reference
// is held any more. The interface calls it for the whole book between frames, where no
// reference into the book survives. It converts to const std::vector<T>& for code that takes one.
#pragma once
#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

template <class T>
class CowVector {
 public:
  using Vector = std::vector<T>;
  using value_type = T;
  using size_type = typename Vector::size_type;
  using difference_type = typename Vector::difference_type;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = typename Vector::iterator;
  using const_iterator = typename Vector::const_iterator;
  using reverse_iterator = typename Vector::reverse_iterator;
  using const_reverse_iterator = typename Vector::const_reverse_iterator;

  CowVector() = default;
  CowVector(std::initializer_list<T> items)
      : p_(items.size() ? std::make_shared<Vector>(items) : nullptr) {}
  CowVector(const Vector& v) { if (!v.empty()) p_ = std::make_shared<Vector>(v); }
  CowVector(Vector&& v) { if (!v.empty()) p_ = std::make_shared<Vector>(std::move(v)); }
  explicit CowVector(size_type n) : p_(n ? std::make_shared<Vector>(n) : nullptr) {}
  CowVector(size_type n, const T& value) : p_(n ? std::make_shared<Vector>(n, value) : nullptr) {}
  template <std::input_iterator It>
  CowVector(It first, It last) : p_(std::make_shared<Vector>(first, last)) {}
  CowVector(const CowVector& other) : p_(other.shareable_copy()) {}
  CowVector(CowVector&& other) noexcept
      : p_(std::move(other.p_)), lent_(std::exchange(other.lent_, false)) {}
  CowVector& operator=(const CowVector& other) {
    if (this != &other) {
      p_ = other.shareable_copy();
      lent_ = false;
    }
    return *this;
  }
  CowVector& operator=(CowVector&& other) noexcept {
    if (this != &other) {
      p_ = std::move(other.p_);
      lent_ = std::exchange(other.lent_, false);
    }
    return *this;
  }
  CowVector& operator=(const Vector& v) { return *this = CowVector(v); }
  CowVector& operator=(Vector&& v) { return *this = CowVector(std::move(v)); }
  CowVector& operator=(std::initializer_list<T> items) {
    assign(items);
    return *this;
  }

  // ---- Reading: shares ----
  const Vector& vector() const { return p_ ? *p_ : empty_vector(); }
  operator const Vector&() const { return vector(); }
  size_type size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  size_type capacity() const { return p_ ? p_->capacity() : 0; }
  size_type max_size() const { return vector().max_size(); }
  const T& operator[](size_type i) const { return (*p_)[i]; }
  const T& at(size_type i) const { return vector().at(i); }
  const T& front() const { return p_->front(); }
  const T& back() const { return p_->back(); }
  const T* data() const { return p_ ? p_->data() : nullptr; }
  const_iterator begin() const { return vector().begin(); }
  const_iterator end() const { return vector().end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return vector().rbegin(); }
  const_reverse_iterator rend() const { return vector().rend(); }
  const_reverse_iterator crbegin() const { return rbegin(); }
  const_reverse_iterator crend() const { return rend(); }
  // Whether this object and `other` share one buffer (for tests and memory accounting).
  bool shares_with(const CowVector& other) const { return p_ && p_ == other.p_; }
  // No reference or iterator taken for change is held any more: copies may share again. The
  // elements' own loans end too where they have any; only a lent buffer can hold lent
  // elements, and a lent buffer is this object's alone.
  void end_loans() {
    if constexpr (requires(T& t) { t.end_loans(); })
      if (lent_ && p_)
        for (T& item : *p_) item.end_loans();
    lent_ = false;
  }
  bool lent() const { return lent_; }

  // ---- Changing: this object's own buffer first ----
  // The buffer made this object's own, lent out: for accesses that hand out a reference,
  // pointer or iterator that may outlive the call.
  Vector& own() {
    lent_ = true;
    return own_buffer();
  }
  operator Vector&() { return own(); }
  T& operator[](size_type i) { return own()[i]; }
  T& at(size_type i) { return own().at(i); }
  T& front() { return own().front(); }
  T& back() { return own().back(); }
  T* data() { return own().data(); }
  iterator begin() { return own().begin(); }
  iterator end() { return own().end(); }
  reverse_iterator rbegin() { return own().rbegin(); }
  reverse_iterator rend() { return own().rend(); }

  void push_back(const T& v) { own_buffer().push_back(v); }
  void push_back(T&& v) { own_buffer().push_back(std::move(v)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return own().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { own_buffer().pop_back(); }
  void clear() {
    p_.reset();
    lent_ = false;  // nothing left to refer to
  }
  void reserve(size_type n) { own_buffer().reserve(n); }
  void shrink_to_fit() { if (p_) own_buffer().shrink_to_fit(); }
  void resize(size_type n) { own_buffer().resize(n); }
  void resize(size_type n, const T& v) { own_buffer().resize(n, v); }
  void assign(size_type n, const T& v) { own_buffer().assign(n, v); }
  void assign(std::initializer_list<T> items) { own_buffer().assign(items); }
  template <std::input_iterator It>
  void assign(It first, It last) {
    Vector v(first, last);  // the range may lie in this very buffer
    own_buffer() = std::move(v);
  }
  void swap(CowVector& other) noexcept {
    p_.swap(other.p_);
    std::swap(lent_, other.lent_);
  }

  // Positions may come from before the buffer was made this object's own (a const iterator of
  // the shared buffer): they are taken as offsets.
  iterator insert(const_iterator pos, const T& v) {
    const difference_type i = offset(pos);
    T copy = v;  // may be an element of this very buffer
    return own().insert(own().begin() + i, std::move(copy));
  }
  iterator insert(const_iterator pos, T&& v) {
    const difference_type i = offset(pos);
    return own().insert(own().begin() + i, std::move(v));
  }
  iterator insert(const_iterator pos, size_type n, const T& v) {
    const difference_type i = offset(pos);
    T copy = v;
    return own().insert(own().begin() + i, n, copy);
  }
  template <std::input_iterator It>
  iterator insert(const_iterator pos, It first, It last) {
    const difference_type i = offset(pos);
    Vector items(first, last);
    return own().insert(own().begin() + i, std::make_move_iterator(items.begin()),
                        std::make_move_iterator(items.end()));
  }
  iterator insert(const_iterator pos, std::initializer_list<T> items) {
    const difference_type i = offset(pos);
    return own().insert(own().begin() + i, items);
  }
  template <class... A>
  iterator emplace(const_iterator pos, A&&... a) {
    const difference_type i = offset(pos);
    return own().emplace(own().begin() + i, std::forward<A>(a)...);
  }
  iterator erase(const_iterator pos) {
    const difference_type i = offset(pos);
    return own().erase(own().begin() + i);
  }
  iterator erase(const_iterator first, const_iterator last) {
    const difference_type i = offset(first), k = offset(last);
    return own().erase(own().begin() + i, own().begin() + k);
  }

  friend bool operator==(const CowVector& a, const CowVector& b) {
    return a.p_ == b.p_ || a.vector() == b.vector();
  }
  friend bool operator==(const CowVector& a, const Vector& b) { return a.vector() == b; }
  friend auto operator<=>(const CowVector& a, const CowVector& b)
    requires std::three_way_comparable<T>
  {
    return a.vector() <=> b.vector();
  }
  friend void swap(CowVector& a, CowVector& b) noexcept { a.swap(b); }
  // erase and erase_if as for a vector, found by argument-dependent lookup.
  template <class U>
  friend size_type erase(CowVector& c, const U& value) {
    if (std::find(c.cbegin(), c.cend(), value) == c.cend()) return 0;  // nothing to own
    return std::erase(c.own_buffer(), value);
  }
  template <class Pred>
  friend size_type erase_if(CowVector& c, Pred pred) {
    return std::erase_if(c.own_buffer(), pred);
  }

 private:
  // The buffer made this object's own (copied when another copy shares it), not lent: for
  // changes that hand out nothing that outlives them.
  Vector& own_buffer() {
    if (!p_)
      p_ = std::make_shared<Vector>();
    else if (p_.use_count() > 1)
      p_ = std::make_shared<Vector>(*p_);
    return *p_;
  }
  static const Vector& empty_vector() {
    static const Vector EMPTY;
    return EMPTY;
  }
  // What a copy of this object holds: the same buffer, or its own copy of a lent one.
  std::shared_ptr<Vector> shareable_copy() const {
    if (!p_ || !lent_) return p_;
    return p_->empty() ? nullptr : std::make_shared<Vector>(*p_);
  }
  // The offset of a position in the current buffer (or in the shared one it was taken from).
  difference_type offset(const_iterator pos) const {
    return p_ ? pos - std::as_const(*p_).begin() : 0;
  }

  std::shared_ptr<Vector> p_;  // null reads as empty
  bool lent_ = false;          // a reference for change may be held: copies do not share
};

}  // namespace vx

// std::erase and std::erase_if, as the record fields were std::vector and callers name them so.
namespace std {
template <class T, class U>
typename vx::CowVector<T>::size_type erase(vx::CowVector<T>& c, const U& value) {
  if (std::find(c.cbegin(), c.cend(), value) == c.cend()) return 0;
  return std::erase(c.own(), value);
}
template <class T, class Pred>
typename vx::CowVector<T>::size_type erase_if(vx::CowVector<T>& c, Pred pred) {
  return std::erase_if(c.own(), pred);
}
}  // namespace std
