#pragma once
// A save record as the text of its file and back, through the save files' own writer and reader.

#include "game/playerdata/SaveCopies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace KestoTest {

template <class Record>
std::string textOf(Record& record) {
    std::string text;
    EXPECT_TRUE(SaveCopies::serialise("test", SaveCopies::rootWriter(record), text));
    return text;
}

template <class Record>
Record recordOf(const std::string& text) {
    Record record;
    EXPECT_EQ(SaveCopies::parse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), "test",
                                SaveCopies::rootReader(record)),
              SaveCopies::Status::Read);
    return record;
}

} // namespace KestoTest
