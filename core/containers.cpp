#include "core/containers.h"

#include <cstdlib>

int32_t random31() {
    uint32_t first = static_cast<uint32_t>(std::rand());
    uint32_t second = static_cast<uint32_t>(std::rand());
    return static_cast<int32_t>((first * 65536u + second) & 0x7FFFFFFFu);
}

int32_t random_below(int32_t n) {
    if (n == 0x7FFFFFFF)
        return random31();
    if (n < 2)
        return 0;
    return random31() % n;
}

int32_t vector_capacity(int32_t n) {
    // Growth by half stops paying once it means more than 2048 idle slots.
    constexpr int64_t growth_cap = 2048;
    int64_t count = n;
    if (3 * count < 14)
        return 6;
    int64_t capacity = count * 3 / 2;
    if (capacity > growth_cap)
        capacity = count + growth_cap;
    return capacity > INT32_MAX ? INT32_MAX : static_cast<int32_t>(capacity);
}

// ---------------------------------------------------------------------------
// VectorStorage

void* VectorStorage::element_in(int32_t slot) const {
    char* held = this->slot(slot);
    return layout_->owned ? *reinterpret_cast<void**>(held) : held;
}

void* VectorStorage::element(int32_t i) const {
    return i >= 0 && i < count_ ? element_in(front_ + i) : nullptr;
}

void* VectorStorage::element_at(Position position) const {
    return position >= 0 && position < count_ ? element_in(front_ + static_cast<int32_t>(position)) : nullptr;
}

void* VectorStorage::checked(int32_t i) const {
    check_index(i);
    return element_in(front_ + i);
}

void VectorStorage::check_index(int32_t i) const {
    if (i < 0 || i >= count_)
        fatal_format("Vector<%s>[%d]\nmax_index = %d", layout_->type_name, i, count_ - 1);
}

void* VectorStorage::random_element() const {
    if (count_ <= 1)
        return element(0);
    return element(random_below(count_));
}

// Sets the iterator on `position`, kept within -1 .. count so that walking past an
// end and back again finds the end element.
void* VectorStorage::move_iterator(Iterator& iterator, Position position) const {
    if (position < -1)
        position = -1;
    if (position > count_)
        position = count_;
    iterator = {position, position + 1, position - 1};
    return element_at(position);
}

std::size_t VectorStorage::slot_bytes(int64_t slots) const {
    if (static_cast<uint64_t>(slots) > SIZE_MAX / layout_->slot_size)
        out_of_memory(SIZE_MAX);
    return static_cast<std::size_t>(slots) * layout_->slot_size;
}

char* VectorStorage::allocate_slots(int32_t capacity) const {
    return static_cast<char*>(heap_alloc(slot_bytes(capacity)));
}

void VectorStorage::resize_array(int32_t capacity) {
    slots_ = static_cast<char*>(heap_realloc(slots_, slot_bytes(capacity)));
    capacity_ = capacity;
}

void VectorStorage::replace_array(char* fresh, int32_t capacity, int32_t front) {
    heap_free(slots_);
    slots_ = fresh;
    capacity_ = capacity;
    front_ = front;
}

// Moves n slots inside the array (the ranges may overlap).
void VectorStorage::move_slots(int32_t to, int32_t from, int32_t n) {
    if (n > 0 && to != from)
        std::memmove(slot(to), slot(from), static_cast<std::size_t>(n) * layout_->slot_size);
}

void VectorStorage::copy_slots(char* to, const char* from, int32_t n) const {
    if (n > 0)
        std::memcpy(to, from, static_cast<std::size_t>(n) * layout_->slot_size);
}

// An owned element in heap memory of its own: a copy of *from, or a default one.
void* VectorStorage::create(const void* from) const {
    void* memory = heap_alloc(layout_->element_size);
    layout_->construct(memory, from);
    return memory;
}

// Destroys the owned elements first .. end - 1.
void VectorStorage::destroy_elements(int32_t first, int32_t end) {
    if (!layout_->owned)
        return;
    for (int32_t i = first; i < end; ++i) {
        void* held = element_in(front_ + i);
        if (held == nullptr)
            continue;
        layout_->destroy(held);
        heap_free(held);
    }
}

void VectorStorage::store_pointer(int32_t slot, void* element) {
    *reinterpret_cast<void**>(this->slot(slot)) = element;
}

void VectorStorage::forget() {
    count_ = 0;
    slots_ = nullptr;
    front_ = 0;
    capacity_ = 0;
}

void VectorStorage::release() {
    destroy_elements(0, count_);
    heap_free(slots_);
    forget();
}

void VectorStorage::take(VectorStorage& other) {
    count_ = other.count_;
    slots_ = other.slots_;
    front_ = other.front_;
    capacity_ = other.capacity_;
    other.forget();
}

void VectorStorage::copy_from(const VectorStorage& other) {
    int32_t n = other.count_;
    if (n <= 0)
        return;
    int64_t wanted = static_cast<int64_t>(n) + n / 2;
    int32_t capacity = wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted);
    int32_t front = n / 4 < capacity - n ? n / 4 : capacity - n;
    slots_ = allocate_slots(capacity);
    capacity_ = capacity;
    front_ = front;
    if (layout_->owned) {
        // One at a time, so that the count always tells which slots hold elements.
        for (int32_t i = 0; i < n; ++i) {
            store_pointer(front_ + i, create(other.element_in(other.front_ + i)));
            count_ = i + 1;
        }
    } else {
        copy_slots(slot(front_), other.slot(other.front_), n);
        count_ = n;
    }
}

// Opens a slot for a new element i and returns its array index; count grows by
// one. The slot's content is for the caller to fill.
int32_t VectorStorage::open_slot(int32_t i) {
    if (count_ == INT32_MAX)
        out_of_memory(SIZE_MAX);
    if (i < 0)
        i = 0;
    if (i > count_)
        i = count_;
    return layout_->owned ? open_pointer_slot(i) : open_value_slot(i);
}

int32_t VectorStorage::open_value_slot(int32_t i) {
    if (count_ >= capacity_) {
        bool had_array = slots_ != nullptr;
        resize_array(vector_capacity(count_ + 1));
        if (!had_array)
            front_ = (capacity_ - count_ - 1) / 4;
    }
    int32_t spare = capacity_ - count_; // at least 1
    int32_t slot;
    if (i >= count_) {
        if (front_ + count_ >= capacity_) {
            // No room behind: move everything down, keeping an eighth of the spare
            // room in front.
            int32_t front = (spare / 4) / 2;
            if (front > spare - 1)
                front = spare - 1;
            move_slots(front, front_, count_);
            front_ = front;
        }
        slot = front_ + count_;
    } else if (i == 0) {
        if (front_ > 0) {
            --front_;
        } else {
            int32_t front = (spare - 1) / 4;
            move_slots(front + 1, front_, count_);
            front_ = front;
        }
        slot = front_;
    } else if (front_ == 0 || (i >= count_ / 2 && front_ + count_ < capacity_)) {
        move_slots(front_ + i + 1, front_ + i, count_ - i);
        slot = front_ + i;
    } else {
        move_slots(front_ - 1, front_, i);
        --front_;
        slot = front_ + i;
    }
    ++count_;
    return slot;
}

int32_t VectorStorage::open_pointer_slot(int32_t i) {
    if (count_ >= capacity_) {
        // Full: grow by adding at the end, then shift the new slot into place.
        int32_t end = open_value_slot(count_);
        int32_t slot = front_ + i;
        move_slots(slot + 1, slot, end - slot);
        return slot;
    }
    if ((capacity_ - count_) / 2 < front_) {
        move_slots(front_ - 1, front_, i);
        --front_;
    } else {
        move_slots(front_ + i + 1, front_ + i, count_ - i);
    }
    ++count_;
    return front_ + i;
}

void* VectorStorage::insert_copy(int32_t i, const void* element) {
    if (layout_->owned) {
        // The new element is made before the slot opens.
        void* created = create(element);
        store_pointer(open_slot(i), created);
        return created;
    }
    // A plain value may be an element of this vector, which opening the slot can
    // move: it is found again by its number, which the new element shifts when it
    // comes before it.
    int32_t source = -1;
    const char* from = static_cast<const char*>(element);
    if (from != nullptr && count_ > 0 && from >= slot(front_) && from < slot(front_ + count_))
        source = static_cast<int32_t>(static_cast<std::size_t>(from - slot(front_)) / layout_->slot_size);
    int32_t at = i < 0 ? 0 : i > count_ ? count_ : i;
    int32_t opened = open_slot(i);
    if (source >= at)
        ++source;
    if (source >= 0)
        from = slot(front_ + source);
    layout_->construct(slot(opened), from);
    return slot(opened);
}

// Copies at the end, first to last. The count is taken first, so that a vector
// that adds itself doubles its elements.
void VectorStorage::add_all(const VectorStorage& other) {
    int32_t n = other.count_;
    for (int32_t i = 0; i < n; ++i)
        insert_copy(count_, other.element(i));
}

// Copies in front, in their order: the last is added first. Adding in front
// shifts this vector's own numbers, so when it adds itself the next element to
// copy is always the one at the original last number.
void VectorStorage::add_all_first(const VectorStorage& other) {
    int32_t n = other.count_;
    for (int32_t i = n - 1; i >= 0; --i)
        insert_copy(0, other.element(&other == this ? n - 1 : i));
}

// The iterator then stands between the removed element's neighbours.
bool VectorStorage::remove_current(Iterator& iterator) {
    if (iterator.current < 0 || iterator.current >= count_)
        return false;
    int32_t index = static_cast<int32_t>(iterator.current);
    remove_range(index, index);
    iterator = {no_position, index, index - 1};
    return true;
}

bool VectorStorage::remove_range(int32_t first, int32_t last) {
    if (first < 0)
        first = 0;
    if (last > count_ - 1)
        last = count_ - 1;
    if (last < first)
        return false;
    if (first == 0 && last == count_ - 1) {
        release();
        return true;
    }
    destroy_elements(first, last + 1);
    int32_t removed = last - first + 1;
    int32_t before = first;
    int32_t after = count_ - 1 - last;
    if (after > 0) {
        if (before > 0 && after < before) {
            move_slots(front_ + first, front_ + last + 1, after);
        } else {
            move_slots(front_ + removed, front_, before);
            front_ += removed;
        }
    }
    count_ -= removed;
    return true;
}

int32_t VectorStorage::remove_first_n(int32_t n) {
    int32_t removed = n < count_ ? n : count_;
    if (removed <= 0)
        return 0;
    remove_range(0, removed - 1);
    return removed;
}

int32_t VectorStorage::remove_last_n(int32_t n) {
    int32_t removed = n < count_ ? n : count_;
    if (removed <= 0)
        return 0;
    remove_range(count_ - removed, count_ - 1);
    return removed;
}

int32_t VectorStorage::keep_first(int32_t n) {
    if (n < 0)
        n = 0;
    if (count_ - n < 1)
        return 0;
    return remove_last_n(count_ - n);
}

int32_t VectorStorage::keep_last(int32_t n) {
    if (n < 0)
        n = 0;
    if (count_ - n < 1)
        return 0;
    return remove_first_n(count_ - n);
}

void VectorStorage::set_count(int32_t n) {
    if (n <= 0) {
        release();
        return;
    }
    int32_t kept = count_ < n ? count_ : n;
    destroy_elements(kept, count_);
    count_ = kept;
    int32_t wanted = vector_capacity(n);
    if (n > capacity_) {
        resize_array(wanted);
    } else if (capacity_ - wanted > vector_idle_slot_limit) {
        // Too much room would lie idle: the kept elements go to a fresh array.
        char* fresh = allocate_slots(wanted);
        int32_t front = (wanted - n) / 4;
        copy_slots(fresh + static_cast<std::size_t>(front) * layout_->slot_size, slot(front_), kept);
        replace_array(fresh, wanted, front);
    }
    if (static_cast<int64_t>(front_) + n > capacity_) {
        int32_t front = (capacity_ - n) / 4;
        move_slots(front, front_, kept);
        front_ = front;
    }
    if (layout_->owned) {
        for (int32_t i = kept; i < n; ++i) {
            store_pointer(front_ + i, create(nullptr));
            count_ = i + 1;
        }
    }
    count_ = n;
}

void VectorStorage::set_count_fresh(int32_t n) {
    if (n <= 0) {
        release();
        return;
    }
    destroy_elements(0, count_);
    count_ = 0;
    if (capacity_ < n) {
        int64_t wanted = 2 * static_cast<int64_t>(n);
        int32_t capacity = wanted < 6 ? 6 : wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted);
        heap_free(slots_);
        forget();
        slots_ = allocate_slots(capacity);
        capacity_ = capacity;
        front_ = capacity / 4 < capacity - n ? capacity / 4 : capacity - n;
    } else {
        front_ = (capacity_ - n) / 2;
    }
    if (layout_->owned) {
        for (int32_t i = 0; i < n; ++i) {
            store_pointer(front_ + i, create(nullptr));
            count_ = i + 1;
        }
    }
    count_ = n;
}

namespace {

void reverse_bytes(char* first, char* last) {
    while (first < last && first < --last) {
        char held = *first;
        *first++ = *last;
        *last = held;
    }
}

// The bytes first .. last - 1 turn so that `middle` comes first; no buffer is
// needed, whatever the slot size.
void rotate_bytes(char* first, char* middle, char* last) {
    reverse_bytes(first, middle);
    reverse_bytes(middle, last);
    reverse_bytes(first, last);
}

} // namespace

bool VectorStorage::move_to(int32_t from, int32_t to) {
    if (count_ <= 1 || from >= to || from < 0 || to >= count_)
        return false;
    rotate_bytes(slot(front_ + from), slot(front_ + from + 1), slot(front_ + to + 1));
    return true;
}

bool VectorStorage::move_from(int32_t from, int32_t to) {
    if (count_ <= 1 || from >= to || from < 0 || to >= count_)
        return false;
    rotate_bytes(slot(front_ + from), slot(front_ + to), slot(front_ + to + 1));
    return true;
}

bool VectorStorage::swap(int32_t i, int32_t j) {
    if (i < 0 || i >= count_ || j < 0 || j >= count_)
        return false;
    char* a = slot(front_ + i);
    char* b = slot(front_ + j);
    for (std::size_t k = 0; k < layout_->slot_size; ++k) {
        char held = a[k];
        a[k] = b[k];
        b[k] = held;
    }
    return true;
}

// Element `first` and those after it, then the ones before it, into a fresh array
// sized by the rule: a rotation for which the array has no room on the side it needs.
void VectorStorage::rotate_into_fresh_array(int32_t first) {
    int32_t capacity = vector_capacity(count_);
    int32_t front = (capacity - count_) / 4;
    char* fresh = allocate_slots(capacity);
    std::size_t size = layout_->slot_size;
    copy_slots(fresh + static_cast<std::size_t>(front) * size, slot(front_ + first), count_ - first);
    copy_slots(fresh + static_cast<std::size_t>(front + count_ - first) * size, slot(front_), first);
    replace_array(fresh, capacity, front);
}

void VectorStorage::rotate_forward(int32_t n) {
    if (count_ <= 1)
        return;
    if (n < 0) {
        rotate_backward(static_cast<int32_t>(-(static_cast<int64_t>(n) % count_)));
        return;
    }
    n %= count_;
    if (n == 0)
        return;
    if (capacity_ - front_ - count_ < n) {
        rotate_into_fresh_array(n);
        return;
    }
    // The first n go behind the last; n < count, so the ranges do not overlap.
    copy_slots(slot(front_ + count_), slot(front_), n);
    front_ += n;
}

void VectorStorage::rotate_backward(int32_t n) {
    if (count_ <= 1)
        return;
    if (n < 0) {
        rotate_forward(static_cast<int32_t>(-(static_cast<int64_t>(n) % count_)));
        return;
    }
    n %= count_;
    if (n == 0)
        return;
    if (front_ < n) {
        rotate_into_fresh_array(count_ - n);
        return;
    }
    copy_slots(slot(front_ - n), slot(front_ + count_ - n), n);
    front_ -= n;
}

void VectorStorage::sort(int (*compare)(const void* a, const void* b)) {
    if (count_ > 1 && compare != nullptr)
        std::qsort(slot(front_), static_cast<std::size_t>(count_), layout_->slot_size, compare);
}
