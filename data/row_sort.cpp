// The one sort of rows, used by the loader (whole rows, to find duplicates) and by the
// discretization schemes (rows by one attribute's value). Both are the same top-down merge
// sort, whose order among equal entries is visible in the output; where the keys allow it, a
// stable radix sort reproduces that order far faster.

#include "data/row_sort.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "run/log.h"

namespace corvela {

namespace {

// Below this many entries the merge sort sorts by exchange.
constexpr int EXCHANGE_LIMIT = 20;

// The documented merge sort. Ranges of fewer than 20 entries are sorted by exchange: for
// each position i and each later p, the entries change places when order.exchange(i's, p's)
// holds. Longer ranges are split at n/2, both halves sorted, and merged: the first half's
// head is taken when the second half is used up or order.first(first's head, second's head)
// holds, so that among equal entries the second half's comes first.
template <class Item, class Order>
void merge_sort(Item* items, int n, Item* scratch, const Order& order) {
  if (n < EXCHANGE_LIMIT) {
    for (int i = 0; i < n - 1; ++i) {
      for (int p = i + 1; p < n; ++p) {
        if (order.exchange(items[i], items[p])) {
          const Item t = items[i];
          items[i] = items[p];
          items[p] = t;
        }
      }
    }
    return;
  }
  const int h = n / 2;
  merge_sort(items, h, scratch, order);
  merge_sort(items + h, n - h, scratch, order);
  int f = 0;
  int s = h;
  for (int k = 0; k < n; ++k) {
    if (f < h && (s >= n || order.first(items[f], items[s]))) {
      scratch[k] = items[f++];
    } else {
      scratch[k] = items[s++];
    }
  }
  for (int k = 0; k < n; ++k) items[k] = scratch[k];
}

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

// Splits n entries the way the merge sort does (halves at n/2 until fewer than 20) and
// stores the start and length of every leaf range, left to right, from `leaves[count]` on.
void collect_leaves(int start, int n, std::vector<std::array<int, 2>>& leaves, std::size_t& count) {
  if (n < EXCHANGE_LIMIT) {
    leaves[count++] = {start, n};
    return;
  }
  const int h = n / 2;
  collect_leaves(start, h, leaves, count);
  collect_leaves(start + h, n - h, leaves, count);
}

// The number of leaf ranges collect_leaves makes for n entries.
std::size_t count_leaves(int n) {
  if (n < EXCHANGE_LIMIT) return 1;
  return count_leaves(n / 2) + count_leaves(n - n / 2);
}

// A row with one unsigned key that orders its entries exactly as the exchange sort does.
struct LeafKey {
  std::uint64_t key;
  int row;
};

// The merge sort on keys, when the exchange sort compares whole leaf keys and the merge
// compares `Merged` keys (all of the leaf key, or a leading part of it). The merge sort
// sorts its leaf ranges by exchange, and each merge puts the second half's equal entries
// before the first half's. So its result is every leaf sorted by exchange, the leaves laid
// out last to first, then sorted by the merge key keeping that order among equal keys: a
// stable radix sort of that layout gives the same order. `items` is given back; the sorted
// rows go to index[0 .. n-1]. Allocation failures propagate as std::bad_alloc.
template <class Merged, class Project>
void sort_keyed_leaves(std::vector<LeafKey>& items, int* index, const Project& project) {
  const int n = static_cast<int>(items.size());
  std::vector<std::array<int, 2>> leaves(count_leaves(n));
  std::size_t numLeaves = 0;
  collect_leaves(0, n, leaves, numLeaves);
  std::vector<Merged> keyed(static_cast<std::size_t>(n));
  std::size_t k = 0;
  for (std::size_t l = numLeaves; l-- > 0;) {
    LeafKey* leaf = items.data() + leaves[l][0];
    const int length = leaves[l][1];
    for (int i = 0; i < length - 1; ++i) {
      for (int p = i + 1; p < length; ++p) {
        if (leaf[p].key < leaf[i].key) {
          const LeafKey t = leaf[i];
          leaf[i] = leaf[p];
          leaf[p] = t;
        }
      }
    }
    for (int i = 0; i < length; ++i) keyed[k++] = project(leaf[i]);
  }
  std::vector<LeafKey>().swap(items);
  std::vector<Merged> scratch;
  stable_radix_sort(keyed, scratch);
  for (int i = 0; i < n; ++i) index[i] = keyed[static_cast<std::size_t>(i)].row;
}

// --- Whole rows ---

// The order of rows under a three-way row comparison.
template <class Compare>
struct RowOrder {
  Compare compare;
  bool exchange(int earlier, int later) const { return compare(earlier, later) > 0; }
  bool first(int head, int other) const { return compare(head, other) < 0; }
};

// Row comparison through compare_rows, for any layout.
struct AnyLayout {
  const DataSet& set;
  int operator()(int a, int b) const { return compare_rows(set, a, b); }
};

// Row comparison of the coded layout whose codes are all 0 .. 127: comparing the bytes as
// unsigned orders rows exactly as compare_rows does, and far faster.
struct CodedBytes {
  const std::int8_t* codes;
  std::size_t width;
  int operator()(int a, int b) const {
    const int c = std::memcmp(codes + static_cast<std::size_t>(a) * width,
                              codes + static_cast<std::size_t>(b) * width, width);
    return (c > 0) - (c < 0);
  }
};

bool bytes_compare_like_rows(const DataSet& set) {
  if (set.realWidth != 0 || set.codeWidth != set.numAttributes) return false;
  for (int a = 0; a < set.numAttributes; ++a) {
    if (set.isReal[a] || set.column[a] != a) return false;
  }
  for (const std::int8_t code : set.codes) {
    if (code < 0) return false;
  }
  return true;
}

// A row packed four bits an attribute, attribute 0 highest, orders as the row does.
bool rows_fit_in_keys(const DataSet& set) {
  if (set.numAttributes > 16 || !bytes_compare_like_rows(set)) return false;
  for (const std::int8_t code : set.codes) {
    if (code > 15) return false;
  }
  return true;
}

std::uint64_t row_key(const DataSet& set, int row) {
  const std::int8_t* codes =
      set.codes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(set.codeWidth);
  std::uint64_t key = 0;
  for (int a = 0; a < set.numAttributes; ++a)
    key = (key << 4) | static_cast<std::uint64_t>(codes[a]);
  return key;
}

// --- Rows by one attribute ---

// A row index with the two values its sort compares, read once so that the sort walks one
// contiguous array instead of the rows.
struct SortItem {
  float value;
  float cls;
  int row;
};

// The exchange sort orders by value, equal values by class; the merge by value alone.
struct ValueOrder {
  bool exchange(const SortItem& earlier, const SortItem& later) const {
    return later.value < earlier.value || (later.value == earlier.value && later.cls < earlier.cls);
  }
  bool first(const SortItem& head, const SortItem& other) const { return other.value > head.value; }
};

// A row with an unsigned key that orders as its float value does, -0 and 0 alike.
struct ValueKey {
  std::uint32_t key;
  int row;
};

std::uint32_t value_key(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

struct BareKey {
  std::uint32_t key;
};

float key_value(std::uint32_t key) {
  return std::bit_cast<float>((key & 0x80000000u) ? (key & 0x7FFFFFFFu) : ~key);
}

}  // namespace

void sort_rows(const Problem& problem, const DataSet& set, int* index, int n) {
  if (n < 2) return;
  try {
    if (n >= EXCHANGE_LIMIT && rows_fit_in_keys(set)) {
      std::vector<LeafKey> items(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i)
        items[static_cast<std::size_t>(i)] = {row_key(set, index[i]), index[i]};
      sort_keyed_leaves<LeafKey>(items, index, [](const LeafKey& item) { return item; });
      return;
    }
    std::vector<int> scratch(n >= EXCHANGE_LIMIT ? static_cast<std::size_t>(n) : 0);
    if (bytes_compare_like_rows(set)) {
      merge_sort(index, n, scratch.data(),
                 RowOrder<CodedBytes>{
                     CodedBytes{set.codes.data(), static_cast<std::size_t>(set.codeWidth)}});
    } else {
      merge_sort(index, n, scratch.data(), RowOrder<AnyLayout>{AnyLayout{set}});
    }
  } catch (const std::bad_alloc&) {
    std::fprintf(problem.logStream, "Corvela: Not enough memory for sort procedure\n");
    fatal_exit(problem);
  }
}

void sort_by_attribute(const Problem& problem, const DataSet& set, int* index, int n, int a) {
  if (n < 2) return;
  try {
    std::vector<SortItem> items(static_cast<std::size_t>(n));
    bool unordered = false;
    for (int i = 0; i < n; ++i) {
      const float value = get_value(set, index[i], a);
      const float cls = get_value(set, index[i], problem.classAttr);
      unordered = unordered || std::isnan(value) || std::isnan(cls);
      items[static_cast<std::size_t>(i)] = {value, cls, index[i]};
    }
    if (n < EXCHANGE_LIMIT || unordered) {
      // NaN compares false both ways, so only the merge sort itself says where it goes.
      std::vector<SortItem> scratch(static_cast<std::size_t>(n));
      merge_sort(items.data(), n, scratch.data(), ValueOrder{});
      for (int i = 0; i < n; ++i) index[i] = items[static_cast<std::size_t>(i)].row;
      return;
    }
    // Value in the high half, class in the low: comparing keys is comparing values, and
    // equal values by class, as the exchange sort does; the merge compares the high half.
    std::vector<LeafKey> pairs(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const SortItem& item = items[static_cast<std::size_t>(i)];
      pairs[static_cast<std::size_t>(i)] = {
          (std::uint64_t{value_key(item.value)} << 32) | value_key(item.cls), item.row};
    }
    std::vector<SortItem>().swap(items);
    sort_keyed_leaves<ValueKey>(pairs, index, [](const LeafKey& item) {
      return ValueKey{static_cast<std::uint32_t>(item.key >> 32), item.row};
    });
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory (static discretization;2)");
    fatal_exit(problem);
  }
}

std::vector<int> sorted_rows(const Problem& problem, const DataSet& set, int a) {
  std::vector<int> index;
  try {
    index.resize(static_cast<std::size_t>(set.numInstances));
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory (static discretization)");
    fatal_exit(problem);
  }
  for (int i = 0; i < set.numInstances; ++i) index[static_cast<std::size_t>(i)] = i;
  sort_by_attribute(problem, set, index.data(), set.numInstances, a);
  return index;
}

std::vector<float> sorted_values(const Problem& problem, const DataSet& set, int a) {
  const std::size_t n = static_cast<std::size_t>(set.numInstances);
  std::vector<float> values;
  try {
    values.resize(n);
    // With neither NaN nor -0 among the values, the value at each sorted position is the
    // same whatever order equal values take, so the values alone are radix sorted.
    std::vector<BareKey> keys(n);
    bool plain = true;
    for (std::size_t i = 0; i < n; ++i) {
      const float v = get_value(set, static_cast<int>(i), a);
      plain = plain && !std::isnan(v) && !(v == 0.0f && std::signbit(v));
      keys[i].key = plain ? value_key(v) : 0;
    }
    if (plain) {
      std::vector<BareKey> scratch;
      stable_radix_sort(keys, scratch);
      for (std::size_t i = 0; i < n; ++i) values[i] = key_value(keys[i].key);
      return values;
    }
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory (static discretization)");
    fatal_exit(problem);
  }
  const std::vector<int> index = sorted_rows(problem, set, a);
  for (std::size_t i = 0; i < n; ++i) values[i] = get_value(set, index[i], a);
  return values;
}

}  // namespace corvela
