#include "modules/reports/row_blocks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using reports::RowBlocks;
constexpr std::size_t kBlock = RowBlocks<int>::kBlockRows;

// Row i holds i; counts the reads of each first row, and can be made to fail or come up short.
struct Source {
  std::vector<int> reads;
  bool failing = false;
  std::size_t short_by = 0;
  RowBlocks<int>::Read read() {
    return [this](std::size_t first, std::size_t last) {
      reads.push_back(static_cast<int>(first));
      if (failing) throw std::runtime_error("bağlantı koptu");
      std::vector<int> rows;
      for (std::size_t i = first; i + short_by < last; ++i) rows.push_back(static_cast<int>(i));
      return rows;
    };
  }
};

}  // namespace

TEST(RowBlocks, ABlockIsReadOnceWhileHeldAndAgainOnceDropped) {
  Source source;
  const RowBlocks<int> blocks(20 * kBlock + 5, source.read());
  EXPECT_EQ(blocks.at(3, "test"), 3);
  EXPECT_EQ(blocks.at(kBlock - 1, "test"), static_cast<int>(kBlock - 1));
  EXPECT_EQ(source.reads, (std::vector<int>{0}));
  // The last, short block.
  EXPECT_EQ(blocks.at(20 * kBlock + 4, "test"), static_cast<int>(20 * kBlock + 4));
  EXPECT_EQ(blocks.at(20 * kBlock + 5, "test"), 0);
  // Enough other blocks push the first one out.
  for (std::size_t b = 1; b <= 8; ++b) blocks.at(b * kBlock, "test");
  source.reads.clear();
  EXPECT_EQ(blocks.at(7, "test"), 7);
  EXPECT_EQ(source.reads, (std::vector<int>{0}));
}

TEST(RowBlocks, AFailedBlockShowsDefaultsAndIsReadAgainWhileTheExportRaises) {
  Source source;
  const RowBlocks<int> blocks(3 * kBlock, source.read());
  source.failing = true;
  EXPECT_EQ(blocks.at(kBlock + 2, "test"), 0);
  EXPECT_THROW(blocks.rows(0, 3 * kBlock), std::runtime_error);
  source.failing = false;
  EXPECT_EQ(blocks.at(kBlock + 2, "test"), static_cast<int>(kBlock + 2));
}

TEST(RowBlocks, TheExportReadsAcrossBlocksWithoutHoldingThemAndPadsShortReads) {
  Source source;
  const RowBlocks<int> blocks(2 * kBlock + 10, source.read());
  // Asked past the end: the rows up to it.
  const std::vector<int> rows = blocks.rows(kBlock - 2, 20 + kBlock);
  ASSERT_EQ(rows.size(), 12 + kBlock);
  EXPECT_EQ(rows.front(), static_cast<int>(kBlock - 2));
  EXPECT_EQ(rows.back(), static_cast<int>(2 * kBlock + 9));
  EXPECT_EQ(source.reads, (std::vector<int>{0, static_cast<int>(kBlock), static_cast<int>(2 * kBlock)}));
  EXPECT_EQ(blocks.rows(2 * kBlock + 10, 5).size(), 0u);
  // Not held: the view's next paint reads the block itself.
  blocks.at(0, "test");
  EXPECT_EQ(source.reads.back(), 0);
  EXPECT_EQ(source.reads.size(), 4u);

  source.short_by = 3;
  const RowBlocks<int> short_blocks(kBlock, source.read());
  const std::vector<int> padded = short_blocks.rows(0, kBlock);
  ASSERT_EQ(padded.size(), kBlock);
  EXPECT_EQ(padded[kBlock - 4], static_cast<int>(kBlock - 4));
  EXPECT_EQ(padded[kBlock - 1], 0);
}
