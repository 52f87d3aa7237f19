/*
 * Passes each form of label on to a Button constructor with no listener, and swallows later enable
 * calls.
 */
#include "engine/ui/TextLabel.h"

#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"

namespace Kesto {

namespace {

int32_t repositoryIndex(uint32_t nameHash) {
    const DrawableRepository* repository = DrawableRepository::getGlobal();
    // A missing repository and an unknown name both give -1, the index the text-only label passes.
    return repository ? repository->findIndex(nameHash) : -1;
}

} // namespace

TextLabel::TextLabel(uint32_t fontId) : Button(nullptr, static_cast<GameElement*>(nullptr), fontId, nullptr, false) {}

TextLabel::TextLabel(uint32_t fontId, const char* text) : Button(nullptr, int32_t(-1), fontId, text, false) {}

TextLabel::TextLabel(uint32_t drawableNameHash, uint32_t fontId, const char* text)
    : Button(nullptr, repositoryIndex(drawableNameHash), fontId, text, false) {}

void TextLabel::setEnabled(bool enabled) { (void)enabled; }

} // namespace Kesto
