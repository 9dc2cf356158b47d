#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/physics/pair_table.h"

namespace fh {
namespace {

// Random inserts and erases against an ordered map, with few keys so that runs of neighbours
// wrap around the end of the table and erasing has to shift them back.
TEST(PairTableTest, AgreesWithAMapUnderRandomInsertsAndErases) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<uint64_t> key(1, 300);
  PairTable<int> table;
  std::map<uint64_t, int> model;
  for (int step = 0; step < 20000; ++step) {
    const uint64_t k = key(rng) * 0x100000001ull;  // pair keys look like (id << 32) | id
    if (rng() % 3 != 0) {
      if (!model.count(k)) {
        table.insert(k, step);
        model[k] = step;
      }
    } else {
      table.erase(k);
      model.erase(k);
    }
    ASSERT_EQ(table.size(), model.size()) << step;
    if (step % 97 == 0)
      for (uint64_t probe = 1; probe <= 300; ++probe) {
        const uint64_t pk = probe * 0x100000001ull;
        const int* v = table.find(pk);
        auto it = model.find(pk);
        ASSERT_EQ(v != nullptr, it != model.end()) << step << " " << probe;
        if (v) {
          ASSERT_EQ(*v, it->second);
        }
      }
  }
  size_t seen = 0;
  table.forEach([&](uint64_t k, int& v) {
    ++seen;
    EXPECT_EQ(model.at(k), v);
  });
  EXPECT_EQ(seen, model.size());
}

TEST(PairTableTest, ErasingAMissingKeyChangesNothing) {
  PairTable<int> table;
  table.erase(5);
  table.insert(5, 1);
  table.erase(6);
  ASSERT_NE(table.find(5), nullptr);
  EXPECT_EQ(*table.find(5), 1);
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace fh
