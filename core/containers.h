#pragma once
// The library's containers. They share one set of operations, by which code
// walks, adds to and removes from any of them alike; `List` and `HashList` derive
// from `Container`, which declares them as virtual functions, and `Vector` has the
// same operations directly (see there why):
//
//   Vector<T>        elements in one array with spare slots at both ends
//   Stack<T>         a Vector used last-in first-out
//   Array            an owning Vector of String, itself used as an element type
//   List<T>          doubly linked nodes
//   HashList<K, V>   a lookup table of `Bucket` entries, walked newest first
//
// Storage: trivially copyable element types (integers, pointers, small records)
// are stored inline. Any other type is owned: the container creates each element
// as a copy of the given value in heap memory of its own, hands out pointers and
// references to it, and destroys it when it is removed or the container is
// cleared or destroyed.
//
// Misuse that is a programming error (an index out of range in `at`, popping an
// empty stack) ends the program through `fatal_format` with a message naming the
// element type; an operation a container does not support ends it through
// `internal_fatal`. Every other bad index or count is answered with null, false
// or 0 and touches nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/fatal.h"
#include "core/memory.h"
#include "core/string.h"

// ---------------------------------------------------------------------------
// Element type names for the misuse messages

// The compiler's text for this function names the type after "T = ", as in
// "... [with T = String]" (GCC) or "... [T = String]" (Clang). The stub is built
// without RTTI, so the name is cut out of that text at compile time.
template <typename T>
constexpr const char* type_signature() {
    return __PRETTY_FUNCTION__;
}

struct TypeNameSpan {
    int32_t start;
    int32_t length;
};

constexpr TypeNameSpan find_type_name(const char* signature) {
    int32_t i = 0;
    while (signature[i] != '\0' && !(signature[i] == 'T' && signature[i + 1] == ' ' &&
                                     signature[i + 2] == '=' && signature[i + 3] == ' '))
        ++i;
    if (signature[i] == '\0')
        return {0, 0};
    int32_t start = i + 4;
    int32_t end = start;
    int32_t depth = 0; // inside template arguments a ';' or ']' belongs to the name
    while (signature[end] != '\0' && !(depth == 0 && (signature[end] == ';' || signature[end] == ']'))) {
        if (signature[end] == '<' || signature[end] == '(' || signature[end] == '[')
            ++depth;
        else if (signature[end] == '>' || signature[end] == ')' || signature[end] == ']')
            --depth;
        ++end;
    }
    return {start, end - start};
}

template <typename T>
struct TypeName {
    static constexpr TypeNameSpan span = find_type_name(type_signature<T>());
    struct Text {
        char chars[span.length + 1];
    };
    static constexpr Text make_text() {
        Text text{};
        const char* signature = type_signature<T>();
        for (int32_t i = 0; i < span.length; ++i)
            text.chars[i] = signature[span.start + i];
        text.chars[span.length] = '\0';
        return text;
    }
    static constexpr Text text = make_text();
};

// "int", "String", "HKEY__*": the element type's name as the compiler spells it.
template <typename T>
constexpr const char* type_display_name() {
    return TypeName<T>::text.chars;
}

// ---------------------------------------------------------------------------
// Shared helpers

// A 31-bit random number from two calls of rand: (first * 65536 + second) with
// the top bit cleared.
int32_t random31();

// n = 0x7FFFFFFF: a raw 31-bit random number; n < 2: 0; otherwise a random
// number in 0 .. n - 1.
int32_t random_below(int32_t n);

// Slots a Vector array gets for n elements: 6 when 3n < 14, otherwise n * 3 / 2;
// but growth by half is capped at 2048 slots (8 KiB of 32-bit slots), so when
// n * 3 / 2 would exceed 2048 it is n + 2048. Saturates at INT32_MAX.
int32_t vector_capacity(int32_t n);

// Capacity that, when it lies unused beyond what the rule gives, makes
// `set_count` move the elements to a smaller array (8 KiB of 32-bit slots).
constexpr int32_t vector_idle_slot_limit = 2047;

// Owned elements and list nodes: heap memory of the library's heap with the
// object constructed in place.
template <typename T, typename... Args>
T* heap_construct(Args&&... args) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the heap aligns to max_align_t");
    void* memory = heap_alloc(sizeof(T));
    return new (memory) T(std::forward<Args>(args)...);
}

template <typename T>
void heap_destroy(T* object) {
    if (object == nullptr)
        return;
    object->~T();
    heap_free(object);
}

// ---------------------------------------------------------------------------
// The common base

// A place in a container: an index in a Vector, an element node's address in a
// List or HashList. `no_position` is no place at all.
using Position = intptr_t;
constexpr Position no_position = -1;

// Where a walk through a container stands: the current element and its two
// neighbours. For a Vector, begin_forward gives (current -1, next 0, previous -1)
// and begin_backward (current -1, next count, previous count - 1).
struct Iterator {
    Position current = no_position;
    Position next = 0;
    Position previous = no_position;
};

template <typename T>
class Container {
  public:
    virtual ~Container() = default;

    int32_t count() const { return count_; }
    bool is_empty() const { return count_ <= 0; }

    // Walking. The begin_ operations place the iterator before the first or after
    // the last element and report whether there is any element; next and previous
    // move the iterator and return the element they reach (null past either end).
    virtual bool begin_forward(Iterator& iterator) = 0;
    virtual bool begin_backward(Iterator& iterator) = 0;
    virtual T* first_with(Iterator& iterator) = 0;
    virtual T* next(Iterator& iterator) = 0;
    virtual T* last_with(Iterator& iterator) = 0;
    virtual T* previous(Iterator& iterator) = 0;

    // count <= 1: the first element; otherwise a uniformly chosen one.
    virtual T* random_element();

    // Element access; null when there is no such element.
    virtual T* first() = 0;
    virtual T* last() = 0;
    virtual T* at_ref(const Position& position) = 0;
    virtual T* at_next(const Iterator& iterator) = 0;
    virtual T* at_previous(const Iterator& iterator) = 0;

    // Adding. `add` stores `value` as a new last element, `add_copy` a copy of the
    // pointed element (a default element when null); the _first forms add at the
    // start. Each returns the new element.
    virtual T& add(const T& value) = 0;
    virtual T& add_copy(const T* element) = 0;
    // Copies of every element of `other` at the end, first to last. `other` may be
    // this container: its elements are then doubled.
    virtual void add_all(const Container& other);
    virtual T& add_first(const T& value) = 0;
    virtual T& add_first_copy(const T* element) = 0;
    // Copies of every element of `other` in front, in their order.
    virtual void add_all_first(const Container& other);

    // Removes and destroys every element and frees the storage.
    virtual void clear() = 0;
    // Removes the iterator's current element; the iterator then stands between
    // that element's neighbours (current none), so that next continues the walk.
    virtual bool remove_current(Iterator& iterator) = 0;
    // Remove min(n, count) elements (none for n < 0); return how many went.
    virtual int32_t remove_first_n(int32_t n);
    virtual bool remove_first() = 0;
    virtual int32_t remove_last_n(int32_t n);
    virtual bool remove_last() = 0;
    // Remove all but the first or the last n elements; return how many went.
    virtual int32_t keep_first(int32_t n);
    virtual int32_t keep_last(int32_t n);
    // The value of the element at `position`, which is removed; `position`
    // becomes no_position. A default value when there is no such element.
    virtual T take_at_ref(Position& position) = 0;
    // rotate_forward (n): element n becomes element 0; rotate_backward (n): the
    // last n elements move to the front. n is taken modulo count; a negative n
    // turns the other way.
    virtual void rotate_forward(int32_t n) = 0;
    virtual void rotate_backward(int32_t n) = 0;

  protected:
    Container() = default;
    Container(const Container&) = default;
    Container& operator=(const Container&) = default;

    int32_t count_ = 0;
};

template <typename T>
T* Container<T>::random_element() {
    if (count_ <= 1)
        return first();
    int32_t steps = random_below(count_);
    Iterator iterator;
    T* element = first_with(iterator);
    while (steps-- > 0 && element != nullptr)
        element = next(iterator);
    return element;
}

template <typename T>
void Container<T>::add_all(const Container& other) {
    // Walking changes nothing in `other`; the walk functions are not const only
    // because they hand out writable elements. Taking the count first keeps a
    // container that adds itself from chasing its own new elements.
    Container& source = const_cast<Container&>(other);
    int32_t n = source.count_;
    Iterator iterator;
    source.begin_forward(iterator);
    for (int32_t i = 0; i < n; ++i) {
        T* element = source.next(iterator);
        if (element == nullptr)
            break;
        add_copy(element);
    }
}

template <typename T>
void Container<T>::add_all_first(const Container& other) {
    Container& source = const_cast<Container&>(other);
    int32_t n = source.count_;
    Iterator iterator;
    source.begin_backward(iterator);
    for (int32_t i = 0; i < n; ++i) {
        T* element = source.previous(iterator);
        if (element == nullptr)
            break;
        add_first_copy(element);
    }
}

template <typename T>
int32_t Container<T>::remove_first_n(int32_t n) {
    int32_t removed = 0;
    while (removed < n && count_ > 0 && remove_first())
        ++removed;
    return removed;
}

template <typename T>
int32_t Container<T>::remove_last_n(int32_t n) {
    int32_t removed = 0;
    while (removed < n && count_ > 0 && remove_last())
        ++removed;
    return removed;
}

template <typename T>
int32_t Container<T>::keep_first(int32_t n) {
    if (n < 0)
        n = 0;
    if (count_ - n < 1)
        return 0;
    return remove_last_n(count_ - n);
}

template <typename T>
int32_t Container<T>::keep_last(int32_t n) {
    if (n < 0)
        n = 0;
    if (count_ - n < 1)
        return 0;
    return remove_first_n(count_ - n);
}

// ---------------------------------------------------------------------------
// Vector

// What a Vector's storage knows of its element type.
struct SlotLayout {
    std::size_t slot_size;    // sizeof(T), or sizeof(T*) for owned elements
    std::size_t element_size; // sizeof(T)
    bool owned;
    // Constructs an element at `where`: a copy of *from, or a value-initialised one
    // when from is null.
    void (*construct)(void* where, const void* from);
    // Runs the destructor of an owned element.
    void (*destroy)(void* element);
    const char* type_name;
};

template <typename T>
struct SlotLayoutOf {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the heap aligns to max_align_t");
    static void construct(void* where, const void* from) {
        if (from != nullptr)
            new (where) T(*static_cast<const T*>(from));
        else
            new (where) T();
    }
    static void destroy(void* element) { static_cast<T*>(element)->~T(); }
    static constexpr bool owned = !std::is_trivially_copyable<T>::value;
    static constexpr SlotLayout layout = {
        owned ? sizeof(T*) : sizeof(T), sizeof(T), owned, construct, destroy, type_display_name<T>()};
};

// The elements of a Vector, whatever their type: one heap array in which element 0
// lies at the front offset, and the free slots on both sides make adding and
// removing at either end cheap. Owned elements are kept as an array of pointers
// under the same rules. Every operation is here once for all element types; a
// Vector only names the type. Indices named `slot` are array indices, all others
// element numbers. The operations are those of Vector, on untyped elements.
class VectorStorage {
  public:
    explicit VectorStorage(const SlotLayout& layout) : layout_(&layout) {}
    VectorStorage(const VectorStorage&) = delete;
    VectorStorage& operator=(const VectorStorage&) = delete;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t front() const { return front_; }

    void* element(int32_t i) const;
    void* element_at(Position position) const;
    void* checked(int32_t i) const;
    void check_index(int32_t i) const;
    void* random_element() const;

    void* first_with(Iterator& iterator) const { return move_iterator(iterator, 0); }
    void* next(Iterator& iterator) const { return move_iterator(iterator, iterator.next); }
    void* last_with(Iterator& iterator) const { return move_iterator(iterator, count_ - 1); }
    void* previous(Iterator& iterator) const { return move_iterator(iterator, iterator.previous); }

    void forget();
    void release();
    void take(VectorStorage& other);
    void copy_from(const VectorStorage& other);

    void* insert_copy(int32_t i, const void* element);
    void add_all(const VectorStorage& other);
    void add_all_first(const VectorStorage& other);

    bool remove_current(Iterator& iterator);
    bool remove_range(int32_t first, int32_t last);
    int32_t remove_first_n(int32_t n);
    int32_t remove_last_n(int32_t n);
    int32_t keep_first(int32_t n);
    int32_t keep_last(int32_t n);

    void set_count(int32_t n);
    void set_count_fresh(int32_t n);
    bool move_to(int32_t from, int32_t to);
    bool move_from(int32_t from, int32_t to);
    bool swap(int32_t i, int32_t j);
    void rotate_forward(int32_t n);
    void rotate_backward(int32_t n);
    void sort(int (*compare)(const void* a, const void* b));

  private:
    char* slot(int32_t slot) const { return slots_ + static_cast<std::size_t>(slot) * layout_->slot_size; }
    void* element_in(int32_t slot) const;
    void* move_iterator(Iterator& iterator, Position position) const;
    std::size_t slot_bytes(int64_t slots) const;
    char* allocate_slots(int32_t capacity) const;
    void resize_array(int32_t capacity);
    void replace_array(char* fresh, int32_t capacity, int32_t front);
    void move_slots(int32_t to, int32_t from, int32_t n);
    void copy_slots(char* to, const char* from, int32_t n) const;
    void* create(const void* from) const;
    void destroy_elements(int32_t first, int32_t end);
    void store_pointer(int32_t slot, void* element);
    int32_t open_slot(int32_t i);
    int32_t open_value_slot(int32_t i);
    int32_t open_pointer_slot(int32_t i);
    void rotate_into_fresh_array(int32_t first);

    char* slots_ = nullptr;
    int32_t count_ = 0;
    int32_t front_ = 0;
    int32_t capacity_ = 0;
    const SlotLayout* layout_;
};

// Elements in one heap array with spare slots at both ends (see VectorStorage). A
// Vector has the operations of `Container` under the same names, but not through
// virtual functions: it is the type the stub uses everywhere, and a table of
// virtual functions would keep every operation for every element type in the
// program, used or not.
template <typename T>
class Vector {
  public:
    static constexpr bool owns_elements = SlotLayoutOf<T>::owned;
    // What one array slot holds: the element itself or a pointer to the owned one.
    using Slot = typename std::conditional<owns_elements, T*, T>::type;
    // Compares two slots for `sort`, like a qsort comparison; the arguments point
    // to slots (a T*, or for owned elements a T* const*).
    using SlotCompare = int (*)(const void* a, const void* b);

    Vector() : storage_(SlotLayoutOf<T>::layout) {}
    // The copy's array has room for count + count / 2 with count / 4 in front.
    Vector(const Vector& other) : storage_(SlotLayoutOf<T>::layout) { storage_.copy_from(other.storage_); }
    Vector(Vector&& other) noexcept : storage_(SlotLayoutOf<T>::layout) { storage_.take(other.storage_); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            storage_.release();
            storage_.copy_from(other.storage_);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            storage_.release();
            storage_.take(other.storage_);
        }
        return *this;
    }
    ~Vector() { storage_.release(); }

    int32_t count() const { return storage_.count(); }
    bool is_empty() const { return storage_.count() <= 0; }
    int32_t capacity() const { return storage_.capacity(); }
    int32_t front_offset() const { return storage_.front(); }

    // Element i, or null when i is out of range. Never fatal.
    T* element(int32_t i) { return static_cast<T*>(storage_.element(i)); }
    const T* element(int32_t i) const { return static_cast<const T*>(storage_.element(i)); }

    // --- the operations of Container (see there)

    bool begin_forward(Iterator& iterator) {
        iterator = {no_position, 0, no_position};
        return count() > 0;
    }
    bool begin_backward(Iterator& iterator) {
        iterator = {no_position, count(), count() - 1};
        return count() > 0;
    }
    T* first_with(Iterator& iterator) { return static_cast<T*>(storage_.first_with(iterator)); }
    T* next(Iterator& iterator) { return static_cast<T*>(storage_.next(iterator)); }
    T* last_with(Iterator& iterator) { return static_cast<T*>(storage_.last_with(iterator)); }
    T* previous(Iterator& iterator) { return static_cast<T*>(storage_.previous(iterator)); }

    T* random_element() { return static_cast<T*>(storage_.random_element()); }

    T* first() { return element(0); }
    T* last() { return element(count() - 1); }
    T* at_ref(const Position& position) { return static_cast<T*>(storage_.element_at(position)); }
    T* at_next(const Iterator& iterator) { return static_cast<T*>(storage_.element_at(iterator.next)); }
    T* at_previous(const Iterator& iterator) {
        return static_cast<T*>(storage_.element_at(iterator.previous));
    }

    T& add(const T& value) { return insert(count(), value); }
    T& add_copy(const T* element) { return insert_copy(count(), element); }
    void add_all(const Vector& other) { storage_.add_all(other.storage_); }
    T& add_first(const T& value) { return insert(0, value); }
    T& add_first_copy(const T* element) { return insert_copy(0, element); }
    void add_all_first(const Vector& other) { storage_.add_all_first(other.storage_); }

    void clear() { storage_.release(); }
    bool remove_current(Iterator& iterator) { return storage_.remove_current(iterator); }
    int32_t remove_first_n(int32_t n) { return storage_.remove_first_n(n); }
    bool remove_first() { return storage_.remove_range(0, 0); }
    int32_t remove_last_n(int32_t n) { return storage_.remove_last_n(n); }
    bool remove_last() { return storage_.remove_range(count() - 1, count() - 1); }
    int32_t keep_first(int32_t n) { return storage_.keep_first(n); }
    int32_t keep_last(int32_t n) { return storage_.keep_last(n); }

    T take_at_ref(Position& position) {
        if (position < 0 || position >= count())
            return T();
        T value = take_at(static_cast<int32_t>(position));
        position = no_position;
        return value;
    }

    void rotate_forward(int32_t n) { storage_.rotate_forward(n); }
    void rotate_backward(int32_t n) { storage_.rotate_backward(n); }

    // --- array operations

    // Element i; an index out of range ends the program ("Vector<T>[i]...").
    T& at(int32_t i) { return *static_cast<T*>(storage_.checked(i)); }
    const T& at_const(int32_t i) const { return *static_cast<const T*>(storage_.checked(i)); }
    // Removes elements first .. last, clamped to the elements there are; false
    // when nothing is left of the range.
    bool remove_range(int32_t first, int32_t last) { return storage_.remove_range(first, last); }
    bool remove_at(int32_t i) { return storage_.remove_range(i, i); }
    T& add_slot() { return insert_slot(count()); }
    // Forgets the storage without freeing it or destroying elements: for a
    // vector whose storage was already freed or handed on.
    void reset() { storage_.forget(); }
    T& insert_copy(int32_t i, const T* element) { return *static_cast<T*>(storage_.insert_copy(i, element)); }
    T& insert(int32_t i, const T& value) { return *static_cast<T*>(storage_.insert_copy(i, &value)); }
    // Opens a slot before element i (at the end when i >= count, at the start when
    // i <= 0) and returns it: an owned element is created by default; a plain
    // value is zero.
    T& insert_slot(int32_t i) { return *static_cast<T*>(storage_.insert_copy(i, nullptr)); }
    // The value of element i, which is removed; a default value when i is out of
    // range.
    T take_at(int32_t i) {
        T* held = element(i);
        if (held == nullptr)
            return T();
        T value = std::move(*held);
        storage_.remove_range(i, i);
        return value;
    }
    // Sets the count to n (n <= 0 clears), keeping the elements that remain.
    // Added plain values are uninitialised; owned ones are created by default.
    void set_count(int32_t n) { storage_.set_count(n); }
    // The element at `from` moves to `to` (from < to), those between shift one
    // down; false and no change when from >= to or an index is out of range.
    bool move_to(int32_t from, int32_t to) { return storage_.move_to(from, to); }
    // The element at `to` moves to `from` (from < to), those between shift one up.
    bool move_from(int32_t from, int32_t to) { return storage_.move_from(from, to); }
    // Sets the count to n (n <= 0 clears) without keeping the contents: plain
    // values are left as the slots hold them, owned elements are all replaced by
    // default ones. Sizes tables such as hash buckets.
    void set_count_fresh(int32_t n) { storage_.set_count_fresh(n); }
    void sort(SlotCompare compare) { storage_.sort(compare); }
    bool swap(int32_t i, int32_t j) { return storage_.swap(i, j); }
    // Ends the program unless 0 <= i < count.
    void check_index(int32_t i) const { storage_.check_index(i); }

  private:
    VectorStorage storage_;
};

// ---------------------------------------------------------------------------
// Stack

// Last in, first out on top of a Vector: push adds at the end, top is the last
// element.
template <typename T>
class Stack : public Vector<T> {
  public:
    T& push(const T& value) { return this->add_copy(&value); }

    // The top value, which is removed. An empty stack ends the program.
    T pop() {
        if (this->count() <= 0)
            fatal_format("Stack<%s>::pop", type_display_name<T>());
        T value = std::move(*this->last());
        this->remove_last();
        return value;
    }

    // Null when empty.
    T* top() { return this->last(); }

    // Removes the top element. An empty stack ends the program.
    void discard_top() {
        if (this->count() <= 0)
            fatal_format("Stack<%s>::discard_top", type_display_name<T>());
        this->remove_last();
    }
};

// ---------------------------------------------------------------------------
// Array

// A list of texts that is itself held in containers (Vector<Array>): an owning
// Vector of String under a name of its own.
class Array : public Vector<String> {};

// ---------------------------------------------------------------------------
// List

// Doubly linked nodes, each holding its element. Positions and iterator fields
// are node addresses; they stay valid until their node is removed.
template <typename T>
class List : public Container<T> {
  public:
    List() = default;
    List(const List& other) : Container<T>() { copy_from(other); }
    List(List&& other) noexcept : Container<T>() { take_nodes(other); }
    List& operator=(const List& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept {
        if (this != &other) {
            clear();
            take_nodes(other);
        }
        return *this;
    }
    ~List() override { clear(); }

    bool begin_forward(Iterator& iterator) override {
        iterator = {no_position, position_of(first_), no_position};
        return count_ > 0;
    }
    bool begin_backward(Iterator& iterator) override {
        iterator = {no_position, no_position, position_of(last_)};
        return count_ > 0;
    }
    T* first_with(Iterator& iterator) override { return place(iterator, first_); }
    T* last_with(Iterator& iterator) override { return place(iterator, last_); }
    T* next(Iterator& iterator) override {
        Node* node = node_at(iterator.next);
        if (node != nullptr)
            return place(iterator, node);
        // Past the end: keep the last element as previous for a walk back.
        if (node_at(iterator.current) != nullptr)
            iterator.previous = iterator.current;
        iterator.current = no_position;
        iterator.next = no_position;
        return nullptr;
    }
    T* previous(Iterator& iterator) override {
        Node* node = node_at(iterator.previous);
        if (node != nullptr)
            return place(iterator, node);
        if (node_at(iterator.current) != nullptr)
            iterator.next = iterator.current;
        iterator.current = no_position;
        iterator.previous = no_position;
        return nullptr;
    }

    T* first() override { return value_of(first_); }
    T* last() override { return value_of(last_); }
    T* at_ref(const Position& position) override { return value_of(node_at(position)); }
    T* at_next(const Iterator& iterator) override { return value_of(node_at(iterator.next)); }
    T* at_previous(const Iterator& iterator) override { return value_of(node_at(iterator.previous)); }

    T& add(const T& value) override { return emplace(value); }
    T& add_copy(const T* element) override {
        Node* node = element != nullptr ? heap_construct<Node>(*element) : heap_construct<Node>();
        link_last(node);
        return node->value;
    }
    T& add_first(const T& value) override {
        Node* node = heap_construct<Node>(value);
        link_first(node);
        return node->value;
    }
    T& add_first_copy(const T* element) override {
        Node* node = element != nullptr ? heap_construct<Node>(*element) : heap_construct<Node>();
        link_first(node);
        return node->value;
    }

    // A new last element constructed from `args`.
    template <typename... Args>
    T& emplace(Args&&... args) {
        Node* node = heap_construct<Node>(std::forward<Args>(args)...);
        link_last(node);
        return node->value;
    }

    void clear() override {
        Node* node = first_;
        while (node != nullptr) {
            Node* following = node->next;
            heap_destroy(node);
            node = following;
        }
        first_ = nullptr;
        last_ = nullptr;
        count_ = 0;
    }

    bool remove_current(Iterator& iterator) override {
        Node* node = node_at(iterator.current);
        if (node == nullptr)
            return false;
        iterator = {no_position, position_of(node->next), position_of(node->previous)};
        unlink_and_destroy(node);
        return true;
    }
    bool remove_first() override {
        if (first_ == nullptr)
            return false;
        unlink_and_destroy(first_);
        return true;
    }
    bool remove_last() override {
        if (last_ == nullptr)
            return false;
        unlink_and_destroy(last_);
        return true;
    }

    T take_at_ref(Position& position) override {
        Node* node = node_at(position);
        if (node == nullptr)
            return T();
        T value = std::move(node->value);
        unlink_and_destroy(node);
        position = no_position;
        return value;
    }

    // One end node is relinked to the other end per step.
    void rotate_forward(int32_t n) override {
        if (count_ <= 1)
            return;
        if (n < 0) {
            rotate_backward(static_cast<int32_t>(-(static_cast<int64_t>(n) % count_)));
            return;
        }
        for (int32_t steps = n % count_; steps > 0; --steps) {
            Node* node = first_;
            unlink(node);
            link_last(node);
        }
    }
    void rotate_backward(int32_t n) override {
        if (count_ <= 1)
            return;
        if (n < 0) {
            rotate_forward(static_cast<int32_t>(-(static_cast<int64_t>(n) % count_)));
            return;
        }
        for (int32_t steps = n % count_; steps > 0; --steps) {
            Node* node = last_;
            unlink(node);
            link_first(node);
        }
    }

  protected:
    using Container<T>::count_;

  private:
    struct Node {
        template <typename... Args>
        explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
        Node* previous = nullptr;
        Node* next = nullptr;
        T value;
    };

    static Position position_of(Node* node) {
        return node != nullptr ? reinterpret_cast<Position>(node) : no_position;
    }
    static Node* node_at(Position position) {
        return position == no_position || position == 0 ? nullptr : reinterpret_cast<Node*>(position);
    }
    static T* value_of(Node* node) { return node != nullptr ? &node->value : nullptr; }

    static T* place(Iterator& iterator, Node* node) {
        if (node == nullptr) {
            iterator = {no_position, no_position, no_position};
            return nullptr;
        }
        iterator = {position_of(node), position_of(node->next), position_of(node->previous)};
        return &node->value;
    }

    void link_last(Node* node) {
        node->previous = last_;
        node->next = nullptr;
        if (last_ != nullptr)
            last_->next = node;
        else
            first_ = node;
        last_ = node;
        ++count_;
    }
    void link_first(Node* node) {
        node->previous = nullptr;
        node->next = first_;
        if (first_ != nullptr)
            first_->previous = node;
        else
            last_ = node;
        first_ = node;
        ++count_;
    }
    void unlink(Node* node) {
        if (node->previous != nullptr)
            node->previous->next = node->next;
        else
            first_ = node->next;
        if (node->next != nullptr)
            node->next->previous = node->previous;
        else
            last_ = node->previous;
        --count_;
    }
    void unlink_and_destroy(Node* node) {
        unlink(node);
        heap_destroy(node);
    }

    void copy_from(const List& other) {
        for (Node* node = other.first_; node != nullptr; node = node->next)
            link_last(heap_construct<Node>(node->value));
    }
    void take_nodes(List& other) {
        first_ = other.first_;
        last_ = other.last_;
        count_ = other.count_;
        other.first_ = nullptr;
        other.last_ = nullptr;
        other.count_ = 0;
    }

    Node* first_ = nullptr;
    Node* last_ = nullptr;
};

// ---------------------------------------------------------------------------
// Hash lists

// One entry of a HashList. Entries live in their bucket's list; the table also
// links them into one list in insertion order, newest first.
template <typename Key, typename Value>
struct Bucket {
    Bucket() = default;
    Bucket(const Key& key, const Value& value, List<Bucket>* bucket_list)
        : key(key), value(value), bucket_list(bucket_list) {}

    Key key{};
    Value value{};
    List<Bucket>* bucket_list = nullptr;
    Bucket* previous_entry = nullptr; // the next newer entry
    Bucket* next_entry = nullptr;     // the next older entry
};

// How keys are spread over buckets and compared.
template <typename Key>
struct HashKey;

template <>
struct HashKey<String> {
    static uint32_t hash(const String& key) { return key.hash(); }
    static bool equal(const String& a, const String& b) { return a.equals(b); }
};

// Integer keys are mixed first, so that keys in steps of the bucket count still
// spread over all buckets.
inline uint32_t mix_key_bits(uint32_t bits) {
    bits ^= bits >> 16;
    bits *= 0x7FEB352Du;
    bits ^= bits >> 15;
    bits *= 0x846CA68Bu;
    bits ^= bits >> 16;
    return bits;
}

template <>
struct HashKey<int32_t> {
    static uint32_t hash(int32_t key) { return mix_key_bits(static_cast<uint32_t>(key)); }
    static bool equal(int32_t a, int32_t b) { return a == b; }
};

template <>
struct HashKey<uint32_t> {
    static uint32_t hash(uint32_t key) { return mix_key_bits(key); }
    static bool equal(uint32_t a, uint32_t b) { return a == b; }
};

// A lookup table from keys to values with a bucket count fixed when it is set up
// (no automatic rehash). Walking it through the common interface visits the
// entries newest first; positions are entry addresses. Adding through the common
// interface and rotating are not supported: entries come only from `set`.
template <typename Key, typename Value>
class HashList : public Container<Bucket<Key, Value>> {
  public:
    using Entry = Bucket<Key, Value>;

    // bucket_count < 1 gives a table without buckets, to which nothing can be set.
    explicit HashList(int32_t bucket_count = 0) { reset(bucket_count); }
    HashList(const HashList&) = delete;
    HashList& operator=(const HashList&) = delete;
    ~HashList() override = default;

    int32_t bucket_count() const { return bucket_count_; }

    // Bucket list `index` (null out of range).
    List<Entry>* bucket_list(int32_t index) { return buckets_.element(index); }

    // Adds an entry for `key` and returns true; when an entry with an equal key
    // exists, only its value is replaced and the result is false. A table without
    // buckets adds nothing and returns false.
    bool set(const Key& key, const Value& value) {
        if (bucket_count_ < 1)
            return false;
        List<Entry>& bucket = buckets_.at(bucket_index(key));
        if (Entry* existing = find_in(bucket, key)) {
            existing->value = value;
            return false;
        }
        Entry& entry = bucket.emplace(key, value, &bucket);
        entry.next_entry = newest_;
        if (newest_ != nullptr)
            newest_->previous_entry = &entry;
        else
            oldest_ = &entry;
        newest_ = &entry;
        ++count_;
        return true;
    }

    // The entry for `key`, or null.
    Entry* find(const Key& key) {
        if (bucket_count_ < 1)
            return nullptr;
        return find_in(buckets_.at(bucket_index(key)), key);
    }

    // Removes and destroys `entry`, which must be an entry of this table; false
    // when it is null or not found in its bucket.
    bool remove(Entry* entry) {
        if (entry == nullptr || bucket_count_ < 1)
            return false;
        List<Entry>* bucket = buckets_.element(bucket_index(entry->key));
        if (bucket == nullptr || bucket != entry->bucket_list)
            return false;
        Iterator iterator;
        bucket->begin_forward(iterator);
        while (Entry* candidate = bucket->next(iterator)) {
            if (candidate != entry)
                continue;
            unlink_entry(entry);
            bucket->remove_current(iterator);
            --count_;
            return true;
        }
        return false;
    }

    // Discards every entry and sets up `bucket_count` empty buckets.
    void reset(int32_t bucket_count) {
        buckets_.clear();
        newest_ = nullptr;
        oldest_ = nullptr;
        count_ = 0;
        bucket_count_ = bucket_count > 0 ? bucket_count : 0;
        if (bucket_count_ > 0)
            buckets_.set_count_fresh(bucket_count_);
    }

    bool begin_forward(Iterator& iterator) override {
        iterator = {no_position, position_of(newest_), no_position};
        return count_ > 0;
    }
    bool begin_backward(Iterator& iterator) override {
        iterator = {no_position, no_position, position_of(oldest_)};
        return count_ > 0;
    }
    Entry* first_with(Iterator& iterator) override { return place(iterator, newest_); }
    Entry* last_with(Iterator& iterator) override { return place(iterator, oldest_); }
    Entry* next(Iterator& iterator) override {
        Entry* entry = entry_at(iterator.next);
        if (entry != nullptr)
            return place(iterator, entry);
        if (entry_at(iterator.current) != nullptr)
            iterator.previous = iterator.current;
        iterator.current = no_position;
        iterator.next = no_position;
        return nullptr;
    }
    Entry* previous(Iterator& iterator) override {
        Entry* entry = entry_at(iterator.previous);
        if (entry != nullptr)
            return place(iterator, entry);
        if (entry_at(iterator.current) != nullptr)
            iterator.next = iterator.current;
        iterator.current = no_position;
        iterator.previous = no_position;
        return nullptr;
    }

    Entry* first() override { return newest_; }
    Entry* last() override { return oldest_; }
    Entry* at_ref(const Position& position) override { return entry_at(position); }
    Entry* at_next(const Iterator& iterator) override { return entry_at(iterator.next); }
    Entry* at_previous(const Iterator& iterator) override { return entry_at(iterator.previous); }

    Entry& add(const Entry&) override { internal_fatal("core", __LINE__); }
    Entry& add_copy(const Entry*) override { internal_fatal("core", __LINE__); }
    Entry& add_first(const Entry&) override { internal_fatal("core", __LINE__); }
    Entry& add_first_copy(const Entry*) override { internal_fatal("core", __LINE__); }

    // Removes every entry; the buckets stay.
    void clear() override {
        for (int32_t i = 0; i < buckets_.count(); ++i)
            buckets_.at(i).clear();
        newest_ = nullptr;
        oldest_ = nullptr;
        count_ = 0;
    }

    bool remove_current(Iterator& iterator) override {
        Entry* entry = entry_at(iterator.current);
        if (entry == nullptr)
            return false;
        iterator = {no_position, position_of(entry->next_entry), position_of(entry->previous_entry)};
        return remove(entry);
    }
    bool remove_first() override { return remove(newest_); }
    bool remove_last() override { return remove(oldest_); }

    Entry take_at_ref(Position&) override { internal_fatal("core", __LINE__); }
    void rotate_forward(int32_t) override { internal_fatal("core", __LINE__); }
    void rotate_backward(int32_t) override { internal_fatal("core", __LINE__); }

  protected:
    using Container<Entry>::count_;

  private:
    // The key's hash modulo the bucket count, both unsigned.
    int32_t bucket_index(const Key& key) const {
        return static_cast<int32_t>(HashKey<Key>::hash(key) % static_cast<uint32_t>(bucket_count_));
    }

    static Entry* find_in(List<Entry>& bucket, const Key& key) {
        Iterator iterator;
        bucket.begin_forward(iterator);
        while (Entry* entry = bucket.next(iterator)) {
            if (HashKey<Key>::equal(entry->key, key))
                return entry;
        }
        return nullptr;
    }

    void unlink_entry(Entry* entry) {
        if (entry->previous_entry != nullptr)
            entry->previous_entry->next_entry = entry->next_entry;
        else
            newest_ = entry->next_entry;
        if (entry->next_entry != nullptr)
            entry->next_entry->previous_entry = entry->previous_entry;
        else
            oldest_ = entry->previous_entry;
    }

    static Position position_of(Entry* entry) {
        return entry != nullptr ? reinterpret_cast<Position>(entry) : no_position;
    }
    static Entry* entry_at(Position position) {
        return position == no_position || position == 0 ? nullptr : reinterpret_cast<Entry*>(position);
    }
    static Entry* place(Iterator& iterator, Entry* entry) {
        if (entry == nullptr) {
            iterator = {no_position, no_position, no_position};
            return nullptr;
        }
        iterator = {position_of(entry), position_of(entry->next_entry), position_of(entry->previous_entry)};
        return entry;
    }

    int32_t bucket_count_ = 0;
    Vector<List<Entry>> buckets_;
    Entry* newest_ = nullptr;
    Entry* oldest_ = nullptr;
};

static_assert(sizeof(bool) == 1, "String tables hold one-byte truth values");

// A function a HandlerHashList maps a number to.
using HandlerFunction = void (*)();

// The tables the library uses: a set of texts (or texts with a flag), integer
// pairs, and handlers by number.
using StringHashList = HashList<String, bool>;
using IntHashList = HashList<int32_t, int32_t>;
using HandlerHashList = HashList<uint32_t, HandlerFunction>;
