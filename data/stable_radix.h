#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvela {

// Stable least-significant-digit radix sort of records by their unsigned `key`, eight bits
// a pass; a pass whose digit is the same in every record is skipped. `scratch` is resized
// to the number of records. Allocation failures propagate as std::bad_alloc.
template <class Item>
void stable_radix_sort(std::vector<Item>& items, std::vector<Item>& scratch) {
  using Key = decltype(Item::key);
  const std::size_t n = items.size();
  if (n < 2) return;
  scratch.resize(n);
  for (unsigned shift = 0; shift < sizeof(Key) * 8; shift += 8) {
    std::array<std::size_t, 256> counts{};
    for (const Item& item : items) ++counts[static_cast<std::size_t>((item.key >> shift) & 0xFF)];
    if (counts[static_cast<std::size_t>((items[0].key >> shift) & 0xFF)] == n) continue;
    std::size_t total = 0;
    for (std::size_t& count : counts) {
      const std::size_t c = count;
      count = total;
      total += c;
    }
    for (const Item& item : items) {
      scratch[counts[static_cast<std::size_t>((item.key >> shift) & 0xFF)]++] = item;
    }
    items.swap(scratch);
  }
}

// Splits n entries the way the row merge sorts do (halves at n/2 until fewer than 20) and
// stores the start and length of every leaf range, left to right, from `leaves[count]` on.
inline void collect_leaves(int start, int n, std::vector<std::array<int, 2>>& leaves,
                           std::size_t& count) {
  if (n < 20) {
    leaves[count++] = {start, n};
    return;
  }
  const int h = n / 2;
  collect_leaves(start, h, leaves, count);
  collect_leaves(start + h, n - h, leaves, count);
}

// The number of leaf ranges collect_leaves makes for n entries.
inline std::size_t count_leaves(int n) {
  if (n < 20) return 1;
  return count_leaves(n / 2) + count_leaves(n - n / 2);
}

}  // namespace corvela
