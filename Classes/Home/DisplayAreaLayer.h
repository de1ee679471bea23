// The scrolling body of the home scene: the featured carousel with its page
// indicator, the "STORIES" title and the grid of covers, all in one vertical
// scroll view. A tap on a cover opens the story page. The layer also reports
// its scroll position for the carousel's touch band, springs the content back
// from the top and bottom margins, and mirrors the carousel's page in the
// indicator.
#pragma once

#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "Home/FeatureDelegare.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

class FeaturedLayer;

// The container that scrolls in the grid's scroll view.
extern engine::Layer* disScrollLayer;

class DisplayAreaLayer : public engine::Layer, public engine::ScrollViewDelegate, public FeatureDelegare {
public:
    // Two-phase creation; null when the layer cannot be built.
    static DisplayAreaLayer* createLayer();
    bool init() override;

    // Switch the grid's dragging off / on while the carousel is swiped.
    void setDisPlayHuaDongXukeFalse();
    void setDisPlayHuaDongXukeTure();

    // Page-indicator poll, every 0.04 s.
    void initPointsPic(float dt);
    // Stores how far the grid is from its resting offset, for the carousel's
    // touch band; 0.2 s after a touch end.
    void myGetContentOff(float dt);
    // Spring-back tick, every 0.1 s after a touch end until the content rests.
    void setSelfTanHuanXiaoguo(float dt);
    // How far the grid is drawn from its resting offset now, truncated: the
    // value the offset report stores, read live by the carousel for its band.
    int gridOffsetFromRest() const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // A screen that came up over the touch ended it: no tap, but the content
    // still comes to rest where it belongs.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    std::string FielManagementPath(const std::string& name);
    std::string FielManagementCommonPath(const std::string& name);
    std::string FielManagementCommonUIPath(const std::string& name);

    // For tests and tools that look at the grid.
    engine::ScrollView* getScrollView() const { return scrollView; }
    FeaturedLayer* getFeaturedLayer() const { return featuredLayer; }
    engine::Sprite* getPageIndicator() const { return pageIndicator; }
    int getRows() const { return rows; }
    int getColumns() const { return columns; }
    int getGap() const { return gap; }
    int getBase() const { return base; }
    int getCellWidth() const { return cellWidth; }
    int getCellHeight() const { return cellHeight; }
    int getHeaderMargin() const { return headerMargin; }
    int getBottomInset() const { return bottomInset; }
    int getTopOffset() const { return topOffset; }
    int getLastSampledOffset() const { return lastSampledOffset; }
    const engine::Size& getNavSize() const { return navSize; }
    const engine::Size& getRollSize() const { return rollSize; }
    // How far a short catalogue's content is padded below its last row so
    // that it rests where a long one does (0 when the rows fill the view).
    double getRestPadding() const { return restPadding; }
    // 1-based number of the story whose cover (or badge) is drawn at a window
    // point, 0 for none: what a tap opens.
    int coverAt(float x, float y) const;
    // The covers that have cells now: first and last index (last < first
    // when none). Only the rows on or near the screen have cells.
    int getFirstCellShown() const { return firstCell; }
    int getLastCellShown() const { return lastCell; }
    // The nodes the cells hold now (shadows, covers and badges; names): as
    // many as the rows near the screen, so they vary as the grid scrolls.
    void countCellNodes(size_t& sprites, size_t& labels) const;

protected:
    DisplayAreaLayer() = default;

private:
    // One cover of the grid as drawn: shadow, cover with its badge, name.
    // Cells exist only for the rows on or near the screen and are reused as
    // the grid scrolls, so a catalogue of any length costs the same to build
    // and to draw.
    struct Cell {
        engine::RefPtr<engine::Sprite> shadow, cover, badge;
        engine::RefPtr<engine::Label> name;
    };

    bool isPad() const;
    // The steps of init(), in order; the layout carries the measures one step
    // hands the next.
    struct GridLayout;
    void measureCells(GridLayout& layout);
    bool buildScrollView(const GridLayout& layout);
    void buildCarousel(const GridLayout& layout);
    void buildHeader(const GridLayout& layout);
    void addGridCells(double H, double S);
    void listenToTouches();
    // Every frame, and whenever the layer moves the grid: gives the covers
    // near the screen their cells, in cover order, and takes the others'.
    void showCellsNearTheScreen();
    void fillCell(Cell& cell, int i);
    // The scroll view takes touches when the carousel lets it and nothing
    // covers the home.
    void refreshTouchSwitch();
    // Every frame: while the home is covered the grid takes no touch and
    // stands still; once uncovered it springs back if it was stopped in a margin.
    void holdStillWhileCovered(float dt);

    engine::ScrollView* scrollView = nullptr;
    std::vector<std::string> coverPictures;
    int rows = 0;
    int gap = 0;
    int base = 0;
    engine::Size coverSize;
    engine::Size navSize;
    engine::Size rollSize;
    int touchBeginX = 0;
    int touchBeginY = 0;
    int touchBeginCover = 0;  // the cover under the finger when it came down, 0 for none
    engine::Sprite* pageIndicator = nullptr;
    int columns = 0;
    int cellHeight = 0;
    int cellWidth = 0;
    int lastSampledOffset = 0;
    int headerMargin = 0;
    int bottomInset = 0;
    int topOffset = 0;
    // Not a field of the layout: the carousel this layer built, and the page
    // whose indicator picture is showing (the poll only swaps on a change).
    FeaturedLayer* featuredLayer = nullptr;
    int shownIndicatorPage = 0;
    // The resting offset before truncation; the offset report is relative to it.
    double restOffset = 0;
    double restPadding = 0;
    // What the carousel last asked of the grid's dragging.
    bool touchWanted = true;
    bool homeCovered = false;
    // The cells: those shown (covers firstCell to lastCell, in order) and
    // those put aside for reuse; what each cover's cell shows; the layout
    // values its place depends on.
    std::vector<Cell> cells;
    std::vector<Cell> spareCells;
    int firstCell = 0, lastCell = -1;
    std::vector<std::string> cellNames;
    std::vector<std::string> cellBadges;
    double layoutH = 0, layoutS = 0;
};
