/*
 * Swaps the caller's Graphic variable to the shared batcher for one scope and puts it back at the
 * end. The batcher and its switch are static, while each redirect keeps its own variable and saved
 * Graphic.
 */
#include "game/presentation/ScopedGraphicRedirect.h"

#include "engine/graphics/Graphic.h"

namespace {
// The application's one batcher and its switch, set by the application at construction.
Kesto::Graphic* s_batcher = nullptr;
ScopedGraphicRedirect::OutputSetter s_setOutput = nullptr;
bool s_batchingEnabled = false;
} // namespace

void ScopedGraphicRedirect::setBatchingGraphic(Kesto::Graphic* batcher, OutputSetter setOutput) {
    s_batcher = batcher;
    s_setOutput = setOutput;
}
Kesto::Graphic* ScopedGraphicRedirect::getBatchingGraphic() { return s_batcher; }
void ScopedGraphicRedirect::setBatchingEnabled(bool enabled) { s_batchingEnabled = enabled; }
bool ScopedGraphicRedirect::isBatchingEnabled() { return s_batchingEnabled; }

ScopedGraphicRedirect::ScopedGraphicRedirect(Kesto::Graphic** variable) {
    prepare();
    begin(variable);
}

void ScopedGraphicRedirect::prepare() {
    m_saved = nullptr;
    m_target = nullptr;
    // Decided once here, so switching batching off inside the scope does not stop end from closing
    // the paint.
    m_active = s_batchingEnabled && s_batcher;
}

void ScopedGraphicRedirect::begin(Kesto::Graphic** variable) {
    if (!variable) return;
    m_saved = *variable;
    m_target = variable;
    if (!m_active) return;
    if (*variable == s_batcher) {
        // An outer scope already batches into this variable.
        m_active = false;
        return;
    }
    // The output is set from the saved Graphic before the batch begins.
    if (s_setOutput) s_setOutput(s_batcher, m_saved);
    *variable = s_batcher;
    s_batcher->beginPaint();
}

void ScopedGraphicRedirect::end() {
    // Makes a second call harmless, such as the destructor's after an explicit end.
    if (!m_target) return;
    if (m_active) {
        s_batcher->endPaint();
        *m_target = m_saved;
    }
    m_target = nullptr;
}
