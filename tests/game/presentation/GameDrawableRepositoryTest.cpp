/*
 * Checks that the created repository becomes the global one and that destroying it leaves no
 * global, using an in-memory sprites.xml with no content and captured output.
 */
#include "game/presentation/GAMEDrawableRepository.h"

#include "tests/engine/graphics/TextureTestFiles.h"

#include <gtest/gtest.h>

using Kesto::DrawableRepository;

TEST(GameDrawableRepository, IsTheGlobalOneUntilDestroyed) {
    KestoTest::MemoryFileMgr files;
    files.add("gfx/sprites.xml", {});
    testing::internal::CaptureStdout();
    GAMEDrawableRepository* repository = GAMEDrawableRepository::create("gfx");
    EXPECT_EQ(DrawableRepository::getGlobal(), repository);
    GAMEDrawableRepository::destroy();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(DrawableRepository::getGlobal(), nullptr);
}
