// The engine's sounds and players on an OpenAL Soft loopback device, which renders only when asked:
// what they queue and how they sound is exact.

#include "engine/audio/AEObjects.h"
#include "tests/engine/audio/LoopbackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace AudioTest;

TEST_F(EnginePlayers, BufferedPlayerLifecycle) {
    writeBytes("one.wav", toneWave(1, 8820)); // 0.1 s
    AESound sound("one.wav");
    sound.load();
    ASSERT_TRUE(sound.isLoaded());
    EXPECT_EQ(sound.getSampleBytes(), 8820u);
    AEPlayer player(&sound);
    player.activate();
    // The caller raises the count itself before a fresh play(). Two plays are counted up to the
    // check below, and after the second, on a player that is already playing, one is left.
    ++player.pendingPlays();
    player.play();
    EXPECT_TRUE(player.isPlaying());
    ++player.pendingPlays();
    player.play(); // already playing: absorbed
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.pendingPlays().load(), 1);
    // The tone is 8820 bytes, or 4410 frames; the 441 frames more make sure that the source has
    // run out before update() looks at it.
    render(4410 + 441);
    player.update(); // the one-shot ended: source and buffer go
    EXPECT_TRUE(player.isFinished());
    EXPECT_EQ(player.getSource(), 0u);
    EXPECT_EQ(player.getBuffer(), 0u);
    ++player.pendingPlays();
    player.play(); // made again, from the start
    EXPECT_NE(player.getSource(), 0u);
    EXPECT_TRUE(player.isPlaying());
    player.deactivate();
}

// No file is written under this name, so there is nothing to load. play() must then end the player
// at once without a source, or whoever waits for its end would wait for good.
TEST_F(EnginePlayers, MissingFileFinishesAtOnce) {
    AESound sound("missing.wav");
    sound.load();
    AEPlayer player(&sound);
    player.activate();
    ++player.pendingPlays();
    player.play();
    EXPECT_TRUE(player.isFinished());
    EXPECT_EQ(player.getSource(), 0u);
}

TEST_F(EnginePlayers, PanSidesTheSound) {
    writeBytes("pan.wav", toneWave(1, 88200));
    AESound sound("pan.wav");
    sound.load();
    for (float pan : {-1.0f, 1.0f}) {
        AEPlayer player(&sound);
        player.activate();
        ++player.pendingPlays();
        player.play();
        player.setPan(pan);
        const std::vector<int16_t> out = render(4410);
        double left = 0, right = 0;
        // The rendered samples alternate left and right, so even indexes add up one side and odd
        // ones the other; the panned side must be more than twice as loud.
        for (size_t k = 0; k < out.size(); k += 2) left += std::abs(out[k]), right += std::abs(out[k + 1]);
        EXPECT_GT(pan < 0 ? left : right, 2 * (pan < 0 ? right : left)) << pan;
        player.deactivate();
    }
}

TEST_F(EnginePlayers, StreamQueuesChunksThenFinishes) {
    writeBytes("stream.wav", toneWave(1, 100000));
    AEStreamedSound sound("stream.wav");
    sound.open();
    EXPECT_EQ(sound.getPrefetchBytes(), 44100u);
    AEStreamedPlayer player(&sound);
    player.activate();
    ++player.pendingPlays();
    player.play();
    auto queuedBytes = [&] {
        // AL_BUFFERS_QUEUED counts buffers, not bytes, and includes played ones until they are
        // taken off the queue. Here play() queues the first chunk and the next two updates add one
        // each, which uses up the file.
        ALint queued = 0;
        alGetSourcei(player.getSource(), AL_BUFFERS_QUEUED, &queued);
        return queued;
    };
    EXPECT_EQ(queuedBytes(), 1);
    player.update();
    player.update();
    EXPECT_EQ(queuedBytes(), 3); // 44,100 + 44,100 + 11,800
    player.update();
    EXPECT_EQ(queuedBytes(), 3); // nothing more to read
    EXPECT_FALSE(player.isFinished());
    renderSteps(120, [&] { player.update(); });
    EXPECT_TRUE(player.isFinished());

    // A paused stream resumes on play.
    ++player.pendingPlays();
    player.play();
    player.pause();
    EXPECT_TRUE(player.isPaused());
    // This play() resumes the paused stream, and the count of pending plays is not raised for it.
    player.play();
    EXPECT_TRUE(player.isPlaying());
    player.deactivate();
}

TEST_F(EnginePlayers, LoopingStreamNeverRunsDry) {
    writeBytes("loop.wav", toneWave(2, 50000)); // about 0.28 s
    AEStreamedSound sound("loop.wav");
    AEStreamedPlayer player(&sound);
    player.setLooping(true);
    // Looping is set on the loader as well as on the player, and before open(), so it is in force
    // before the first read. The file lasts about 0.28 s and would otherwise run out during the 90
    // steps.
    sound.getLoader()->setLooping(true);
    sound.open();
    player.activate();
    ++player.pendingPlays();
    player.play();
    EXPECT_EQ(renderSteps(90, [&] { player.update(); }), 0); // three passes
    EXPECT_FALSE(player.isFinished());
    player.deactivate();
}

TEST_F(EnginePlayers, SequencePartsFollowWithoutAGap) {
    writeBytes("a.wav", toneWave(2, 40000));
    writeBytes("b.wav", toneWave(2, 40000));
    writeBytes("c.wav", toneWave(2, 40000, 12000));
    AEStreamedSequencePlayer sequence;
    sequence.addPart("a.wav", true);
    sequence.addPart("b.wav", false);
    sequence.addPart("c.wav", false);
    sequence.dropNextPart(); // b goes before it is reached
    EXPECT_EQ(sequence.getPartCount(), 2);
    sequence.activate();
    ++sequence.pendingPlays();
    sequence.play();
    EXPECT_EQ(renderSteps(50, [&] { sequence.update(); }), 0);
    EXPECT_EQ(sequence.getPartCount(), 2); // the looping first part still plays
    sequence.skipPart();
    // What of the looping part is queued plays out, then the next part, louder, follows at once.
    const std::vector<int> loud = peaks(150, [&] { sequence.update(); });
    // The last part, made with 12000, is the one loud enough to pass 11000, so the first such peak
    // marks where it begins. The steps before it must all reach 100, since a gap between the parts
    // would show up as a step near silence.
    const auto next = std::find_if(loud.begin(), loud.end(), [](int p) { return p > 11000; });
    ASSERT_NE(next, loud.end()) << ::testing::PrintToString(loud);
    EXPECT_TRUE(std::all_of(loud.begin(), next, [](int p) { return p >= 100; }));
    EXPECT_EQ(sequence.getPartCount(), 0); // read to its end
    sequence.stop();
    EXPECT_EQ(sequence.getPartCount(), 0);
    ++sequence.pendingPlays();
    sequence.play(); // nothing to play
    EXPECT_FALSE(sequence.isPlaying());
    sequence.deactivate();
}

TEST_F(EnginePlayers, LinkedStreamsSnapWhenClose) {
    writeBytes("l.wav", toneWave(1, 400000));
    for (const auto& [apart, snapped] : {std::pair{0.05f, true}, std::pair{0.2f, false}}) {
        AEStreamedSound sound("l.wav");
        sound.open();
        AEStreamedPlayer first(&sound), second(&sound);
        for (AEStreamedPlayer* p : {&first, &second}) {
            p->activate();
            ++p->pendingPlays();
            p->play();
            p->update();
        }
        // The device renders only when asked, so both streams still stand at the start and this
        // sets their distance exactly: 0.05 s apart is pulled together by update(), 0.2 s is left
        // alone.
        alSourcef(second.getSource(), AL_SEC_OFFSET, apart);
        second.setLinkedPlayer(&first);
        second.update();
        float a = 0, b = 0;
        alGetSourcef(first.getSource(), AL_SEC_OFFSET, &a);
        alGetSourcef(second.getSource(), AL_SEC_OFFSET, &b);
        EXPECT_EQ(std::fabs(a - b) < 1e-3f, snapped) << apart;
        first.deactivate();
        second.deactivate();
    }
}

} // namespace
