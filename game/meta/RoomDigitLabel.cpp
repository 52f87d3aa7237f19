/*
 * Builds a digit key with a null listener and value -1.
 */
#include "game/meta/RoomDigitLabel.h"

RoomDigitLabel::RoomDigitLabel(uint32_t drawableNameHash) : RoomDigitButton(nullptr, drawableNameHash, -1) {}

RoomDigitLabel::~RoomDigitLabel() = default;
