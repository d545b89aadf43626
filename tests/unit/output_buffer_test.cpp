/*
 * Checks that OutputBuffer gathers bytes and hands them to its sink in full chunks, with flush
 * sending the shorter rest. Bytes enter either through append or by claim, filling the room, and
 * commit, and both ways must split the output alike. RecordingSink keeps the bytes and the size of
 * each write, so the tests can see how the output was cut as well as what it holds. The remaining
 * tests cover write errors and the limits of a claim.
 */
#include "platform/output_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "fakes/fake_platform.h"

namespace kestrivo {
namespace {

using fakes::RecordingSink;

constexpr std::size_t chunk = OutputBuffer::capacity;

// Repeats the 23 letters A to W, so bytes that are lost, doubled or swapped show up as a break in
// the sequence.
std::string pattern(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 23);
  return text;
}

TEST(OutputBufferTest, SmallPiecesWaitForTheFlushAndGoOutInOneWrite) {
  RecordingSink sink;
  OutputBuffer output(sink);
  output.append("one ");
  output.append("");
  output.append("two\r\n");
  // The bytes are far fewer than a chunk, so nothing may reach the sink before the flush.
  EXPECT_TRUE(sink.writeSizes.empty());
  output.flush();
  EXPECT_EQ(sink.bytes, "one two\r\n");
  EXPECT_EQ(sink.writeSizes, std::vector<std::size_t>{9});
}

TEST(OutputBufferTest, AnEmptyFlushWritesNothing) {
  RecordingSink sink;
  OutputBuffer output(sink);
  output.flush();
  output.append("x");
  output.flush();
  output.flush();
  // Only the "x" was written: a flush with nothing waiting must not cause a write of size 0.
  EXPECT_EQ(sink.writeSizes, std::vector<std::size_t>{1});
}

// However the bytes arrive, in lines or in one huge piece, they leave in full chunks.
TEST(OutputBufferTest, ManyBytesLeaveInFullChunks) {
  // The rest of 1234 bytes must stay smaller than a chunk, or the expected sizes below would no
  // longer hold.
  const std::string all = pattern(3 * chunk + 1234);
  struct Case {
    const char* name;
    std::size_t piece;
  };
  const Case cases[] = {{"lines of 34", 34}, {"one piece", all.size()}, {"exactly a chunk", chunk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    OutputBuffer output(sink);
    for (std::size_t at = 0; at < all.size(); at += c.piece) {
      // substr shortens the last piece to what is left.
      output.append(std::string_view(all).substr(at, c.piece));
    }
    output.flush();
    EXPECT_EQ(sink.bytes, all);
    EXPECT_EQ(sink.writeSizes, (std::vector<std::size_t>{chunk, chunk, chunk, 1234}));
  }
}

// Without exceptions a failed write ends the process instead of passing through.
#if defined(__cpp_exceptions)
TEST(OutputBufferTest, AFailedWritePassesThroughAndItsBytesAreNotSentAgain) {
  RecordingSink sink;
  // Makes the very first write fail, with the error number set below.
  sink.failAfter = 0;
  sink.failErrno = ENOSPC;
  OutputBuffer output(sink);
  output.append("lost");
  try {
    output.flush();
    FAIL() << "the write error did not pass through";
  } catch (const WriteError& error) {
    EXPECT_EQ(error.errorNumber(), ENOSPC);
    EXPECT_FALSE(error.readerGone());
  }
  // The sink accepts writes again. Finding "next" alone shows that the failed flush dropped "lost"
  // and left the buffer usable.
  sink.failAfter.reset();
  output.append("next");
  output.flush();
  EXPECT_EQ(sink.bytes, "next");
}
#endif  // __cpp_exceptions

TEST(OutputBufferTest, BytesMadeInClaimedRoomLeaveInFullChunksAsAppendedOnes) {
  // Pieces of every length up to 39 made in room claimed for 40, until the buffer has
  // been handed on several times, so that pieces meet its end at every offset.
  RecordingSink madeSink;
  RecordingSink textSink;
  OutputBuffer made(madeSink);
  OutputBuffer appended(textSink);
  std::string expected;
  const std::string text = "%999,999,936.00 gp Snowflake Obsidian\r\n";  // 39 characters
  for (std::size_t i = 0; expected.size() < 5 * chunk; ++i) {
    // The length runs through 0 to 39 and starts over, so empty pieces are committed as well and
    // each claim of 40 leaves some room unused.
    const std::string_view piece = std::string_view(text).substr(0, i % (text.size() + 1));
    char* room = made.claim(40);
    std::copy(piece.begin(), piece.end(), room);
    made.commit(piece.size());
    appended.append(piece);
    expected.append(piece);
  }
  made.flush();
  appended.flush();
  EXPECT_EQ(madeSink.bytes, expected);
  EXPECT_EQ(textSink.bytes, expected);
  ASSERT_GT(madeSink.writeSizes.size(), 1u);
  // The last write is left out because it carries the rest and may be shorter than a chunk.
  for (std::size_t i = 0; i + 1 < madeSink.writeSizes.size(); ++i) {
    EXPECT_EQ(madeSink.writeSizes[i], chunk) << "write " << i;
  }
  EXPECT_EQ(madeSink.writeSizes, textSink.writeSizes);
}

TEST(OutputBufferTest, OnlyTheCommittedPartOfAClaimIsKept) {
  RecordingSink sink;
  OutputBuffer output(sink);
  char* room = output.claim(OutputBuffer::maxClaim);
  // Fills the whole claim, though only three bytes are committed; the "yz" appended next must
  // follow directly after those three.
  std::fill_n(room, OutputBuffer::maxClaim, 'x');
  output.commit(3);
  output.append("yz");
  output.flush();
  EXPECT_EQ(sink.bytes, "xxxyz");
}

#if GTEST_HAS_DEATH_TEST
TEST(OutputBufferDeathTest, ClaimsBeyondTheLimitAndOverlongCommitsAreCaughtInCheckedBuilds) {
  RecordingSink sink;
  OutputBuffer output(sink);
  // With NDEBUG defined this macro runs the statement without expecting it to die, so the death is
  // required in debug builds only.
  EXPECT_DEBUG_DEATH(output.claim(OutputBuffer::maxClaim + 1), "");
  EXPECT_DEBUG_DEATH(
      {
        output.claim(4);
        output.commit(5);
      },
      "");
}
#endif

TEST(WriteErrorTest, OnlyAClosedPipeMeansTheReaderHasGone) {
  EXPECT_TRUE(WriteError(EPIPE).readerGone());
  EXPECT_FALSE(WriteError(EIO).readerGone());
  EXPECT_STREQ(WriteError(ENOSPC).what(), "No space left on device");
}

}  // namespace
}  // namespace kestrivo
