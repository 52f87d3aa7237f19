/*
 * Manages the levels open in the editor: loading, switching, timed backups and closing. The views
 * share one camera, so a view's position and zoom are stored in the view when another takes over
 * and put back when it becomes current again. The list of views and the current index must change
 * together, since the current view is looked up through both. init comes before openLevel, which
 * needs the world it stores.
 */
#include "editor/Editor.h"

#include "editor/LayerView.h"
#include "editor/LevelView.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/ImGuiBridge.h"
#include "engine/time/TimeMgr.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Kesto;

namespace {

// The cast drops the fraction at each call: 20 units at weight 0.33 make 6.6 and add 6.
void addProgress(std::atomic<uint32_t>* progress, float amount) {
    if (progress && amount > 0.0f) progress->fetch_add(static_cast<uint32_t>(amount), std::memory_order_release);
}

// The icon glyphs merged into the editor's font; the atlas keeps a pointer to them.
const ImWchar kIconRanges[] = {static_cast<ImWchar>(Editor::kIconFirstGlyph), static_cast<ImWchar>(Editor::kIconLastGlyph), 0};

} // namespace

Editor::Editor() = default;

// Goes through closeLevel so that the views are unloaded while the editor's other members still
// exist.
Editor::~Editor() { closeAllLevels(); }

// Without a time manager the clock stands at 0, so the backup deadline set in init is not reached.
int64_t Editor::now() {
    TimeMgr* time = TimeMgr::getSingleton();
    return time ? time->getTimeMs() : 0;
}

void Editor::init(World* world) {
    m_world = world;
    // Loaded first because the backup period and the font size below are read from the
    // preferences.
    m_preferences.load();
    m_layout.load();
    m_nextBackupTime = now() + getBackupPeriodMs();
    addIconFont();
}

void Editor::addIconFont() {
    // m_font is set only on success, so it also marks the work as done and a later call returns
    // here.
    if (!ImGui::GetCurrentContext() || m_font) return;
    FileMgr* files = FileMgr::getSingleton();
    uint32_t size = 0;
    uint8_t* data = files && files->exists(kIconFontPath) ? files->readWhole(kIconFontPath, &size) : nullptr;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!data || size == 0 || atlas->Locked) {
        if (data) files->freeData(data);
        printText("[editor] no icon font can be added from %s: the editor keeps the debug UI's font\n", kIconFontPath);
        return;
    }
    // The atlas owns what it is given: a copy in its own allocator.
    void* owned = IM_ALLOC(size);
    std::memcpy(owned, data, size);
    // The file manager's buffer can go back at once, as the atlas is given the copy.
    files->freeData(data);
    const float pixels = static_cast<float>(std::max(m_preferences.fontScale, 1));
    ImFontConfig base;
    base.SizePixels = pixels;
    ImFont* font = atlas->AddFontDefault(&base);
    ImFontConfig icons;
    // Merging adds the icons to the font added just before, so the default font must come first.
    icons.MergeMode = true;
    icons.PixelSnapH = true;
    icons.FontDataOwnedByAtlas = true;
    if (!atlas->AddFontFromMemoryTTF(owned, static_cast<int>(size), pixels, &icons, kIconRanges)) {
        printText("[editor] the icon font %s cannot be read: the editor keeps the debug UI's font\n", kIconFontPath);
        return;
    }
    m_font = font;
    // A bridge that is already running has to create its atlas again to show the new glyphs.
    if (ImGuiBridge::isInitialised()) ImGuiBridge::createFontAtlas(ImGuiBridge::getFontAtlasFlags() == 0);
}

// --- Open levels ----------------------------------------------------------------------------------------

bool Editor::openLevel(const std::string& path, std::atomic<uint32_t>* progress, float weight) {
    // The starting value is kept so that finishProgress can be given it on both the failing and
    // the successful path.
    const uint32_t start = progress ? progress->load(std::memory_order_acquire) : 0;
    auto view = std::make_unique<LevelView>(this);
    // The world is tested first because load takes it by reference. On failure the view is still
    // owned by this function and is destroyed on return, before it ever enters the list.
    if (!m_world || !view->load(path, *m_world, progress, weight * 0.7f)) {
        // The views open before, the current one and the camera stay as they were.
        if (!m_world) printText("[editor] the level %s is not opened: the editor has no world\n", path.c_str());
        finishProgress(progress, start, weight);
        return false;
    }
    // The load named the view, made its layer views, took its first undo snapshot and recorded
    // that state as saved.
    view->setDirty(false);
    // The steps after the load add 200, 50 and 20 units times the weight: at 0.5 they add 100, 25
    // and 10.
    addProgress(progress, 200.0f * weight);

    // The first layer of type kLayerLD becomes current; without one, the index stays as the load
    // left it.
    const std::vector<Grid*>& layers = *view->getLevelLayers();
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] && layers[i]->layerType == kLayerLD) {
            view->setCurrentLayerIndex(static_cast<int32_t>(i));
            break;
        }
    }
    const Level& level = *view->getLevel();
    m_defaultLevelSize = {level.cellCountX, level.cellCountY};
    view->setDirty(false);
    view->preloadPaletteEntities();
    addProgress(progress, 50.0f * weight);

    // m_currentIndex still names the previous view here. Its camera must be stored before the
    // shared one moves below, or its place would be lost on the way back to it.
    if (LevelView* current = getCurrentLevelView()) {
        LevelView::ViewCamera& kept = current->getCamera();
        kept.x = m_camera.getPosition().x;
        kept.y = m_camera.getPosition().y;
        kept.zoom = m_camera.getZoom();
    }
    const Kesto::Vector2& cell = view->getCellSize();
    // Centres the camera on the level: 40 columns of cells 1.5 wide give x = 30.
    m_camera.setPosition({cell.x * static_cast<float>(level.cellCountX) * 0.5f, cell.y * static_cast<float>(level.cellCountY) * 0.5f});
    m_camera.setZoom(kOpenZoom);

    // Moving the pointer does not move the view itself, so the references taken from it above stay
    // valid.
    m_levelViews.push_back(std::move(view));
    m_currentIndex = static_cast<int32_t>(m_levelViews.size()) - 1;
    addProgress(progress, 20.0f * weight);
    // The link tool takes the new view here once it exists.
    finishProgress(progress, start, weight);
    return true;
}

// Null stands for the current view. A view that is not in the list is left untouched.
void Editor::closeLevel(LevelView* view) {
    if (!view) view = getCurrentLevelView();
    // Drops a pending close request for this view, which would otherwise point to a deleted
    // object.
    if (view && view == m_levelViewToClose) m_levelViewToClose = nullptr;
    auto found = std::find_if(m_levelViews.begin(), m_levelViews.end(),
                              [view](const std::unique_ptr<LevelView>& open) { return open.get() == view; });
    if (!view || found == m_levelViews.end()) return;
    const int32_t index = static_cast<int32_t>(found - m_levelViews.begin());
    view->clearSelection();
    // The clipboard lets go of cells of this view here once it exists.
    view->unload();
    // This destroys the view, so the unloading comes before it and the pointer must not be
    // followed after it.
    m_levelViews.erase(found);

    // A view before the current one shifts it down: with three views and index 2 current, closing
    // 0 makes the index 1, which is the same view, so the camera stays.
    if (index < m_currentIndex) {
        --m_currentIndex;
        return;
    }
    if (index > m_currentIndex) return;
    // The next view slides into the closed one's index. If the last was closed, the index steps
    // back: 2 becomes 1 when two views remain, and 0 becomes -1 when none do.
    if (m_currentIndex >= static_cast<int32_t>(m_levelViews.size())) --m_currentIndex;
    if (LevelView* current = getCurrentLevelView()) {
        const LevelView::ViewCamera& kept = current->getCamera();
        m_camera.setPosition({kept.x, kept.y});
        m_camera.setZoom(kept.zoom);
    }
    // The tools' hover and drag states refer to cells: they are reset here once the tools exist.
}

void Editor::closeCurrentLevel() {
    if (LevelView* current = getCurrentLevelView()) closeLevel(current);
}

void Editor::closeAllLevels() {
    while (!m_levelViews.empty()) {
        // Falling back to the last view when none is current makes sure that each pass removes
        // one, so the loop ends.
        LevelView* current = getCurrentLevelView();
        closeLevel(current ? current : m_levelViews.back().get());
    }
    m_currentIndex = -1;
}

LevelView* Editor::getLevelView(size_t index) const {
    return index < m_levelViews.size() ? m_levelViews[index].get() : nullptr;
}

LevelView* Editor::getCurrentLevelView() const {
    return m_currentIndex >= 0 ? getLevelView(static_cast<size_t>(m_currentIndex)) : nullptr;
}

Level* Editor::getCurrentEditorLevel() const {
    LevelView* current = getCurrentLevelView();
    return current ? current->getLevel() : nullptr;
}

// --- Frame --------------------------------------------------------------------------------------------------

LayerView* Editor::createLayerView(LevelView& levelView, Grid* grid) { return new LayerView(&levelView, grid); }

int64_t Editor::getBackupPeriodMs() const {
    // A preference of 0 or less counts as one minute, 60000 ms, so that backups do not run on
    // every step.
    return static_cast<int64_t>(std::max(m_preferences.backupPeriodMinutes, 1)) * 60000;
}

void Editor::runBackupStep() {
    const int64_t time = now();
    if (!(m_nextBackupTime < time)) return;
    bool written = false;
    // backupTo stands before the || on purpose: the other way round, the first view written would
    // keep the rest from being backed up.
    for (const std::unique_ptr<LevelView>& view : m_levelViews) written = view->backupTo(m_backupSlot) || written;
    if (written) setStatus("Backup");
    // The slot advances even if nothing was written. With 3 slots the sequence is 0, 1, 2, 0.
    m_backupSlot = (m_backupSlot + 1) % kBackupSlots;
    m_nextBackupTime = time + getBackupPeriodMs();
}

void Editor::setStatus(const std::string& message) {
    m_statusMessage = message;
    m_statusTime = now();
}

// --- The meta state's editing states ----------------------------------------------------------------------

LevelView* Editor::findLevelView(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const std::unique_ptr<LevelView>& view : m_levelViews) {
        // Either form of the name matches, and the first view in opening order wins.
        if (view->getName() == name || view->getRelativeName() == name) return view.get();
    }
    return nullptr;
}

bool Editor::selectLevelByName(const std::string& name) {
    LevelView* view = findLevelView(name);
    if (!view) return false;
    for (size_t i = 0; i < m_levelViews.size(); ++i) {
        if (m_levelViews[i].get() != view) continue;
        // Already current: the stored camera may be older than the live one, so it is not
        // restored.
        if (static_cast<int32_t>(i) == m_currentIndex) return true;
        if (LevelView* current = getCurrentLevelView()) {
            LevelView::ViewCamera& kept = current->getCamera();
            kept.x = m_camera.getPosition().x;
            kept.y = m_camera.getPosition().y;
            kept.zoom = m_camera.getZoom();
        }
        m_currentIndex = static_cast<int32_t>(i);
        const LevelView::ViewCamera& kept = view->getCamera();
        m_camera.setPosition({kept.x, kept.y});
        m_camera.setZoom(kept.zoom);
        return true;
    }
    return false;
}

void Editor::loadCurrentLevelResources() {
    LevelView* view = getCurrentLevelView();
    if (!view) return;
    view->getPreloader().loadAll();
    if (std::vector<PaletteElement*>* palette = view->getLevelPalette()) view->getCellDrawableCache().registerPaletteDrawables(*palette);
    // This flag tells releaseCreatedLevelEntities and closeRequestedLevel that the preloader has
    // something to unload.
    view->setResourcesLoaded(true);
}

void Editor::releaseCreatedLevelEntities() {
    for (const std::unique_ptr<LevelView>& view : m_levelViews) {
        // Covers the views in the background too; clearing the flag makes a second call do
        // nothing.
        if (!view->areResourcesLoaded()) continue;
        view->getPreloader().unloadAll();
        view->setResourcesLoaded(false);
    }
}

void Editor::renderLevel(Graphic* graphic, float width, float height) {
    LevelView* view = getCurrentLevelView();
    if (!graphic || !view) return;
    LayerView::paintView(graphic, *view, width, height);
}

Level* Editor::getLevelToClose() const { return m_levelViewToClose ? m_levelViewToClose->getLevel() : nullptr; }

void Editor::closeRequestedLevel() {
    LevelView* view = m_levelViewToClose;
    // The request is used up first, whatever follows. The pointer is then only compared with the
    // open views until one matches, so a view that is gone is not dereferenced.
    m_levelViewToClose = nullptr;
    auto found = std::find_if(m_levelViews.begin(), m_levelViews.end(),
                              [view](const std::unique_ptr<LevelView>& open) { return open.get() == view; });
    if (!view || found == m_levelViews.end()) return;
    // Has to happen before closeLevel, which deletes the view and its preloader with it.
    if (view->areResourcesLoaded()) {
        view->getPreloader().unloadAll();
        view->setResourcesLoaded(false);
    }
    closeLevel(view);
}
