// The scrolling selection list with groups, separators and a highlight bar.
#include <cstring>

#include "platform/console.h"
#include "ui/cells.h"
#include "ui/disp_ctl.h"

namespace console = platform::console;
using namespace ui;

namespace {

constexpr int kMaxItemLength = 78;
constexpr int kMaxRows = 23;  // a window of 25 rows
constexpr uint16_t kOpenStepMs = 15;
constexpr int kSeparator = -1;

// The list's lines: the items group by group, with a separator line between
// consecutive groups.  Group sizes are taken as given, except that the last
// group holds whatever items the earlier ones leave.
class Lines {
public:
    Lines(uint16_t count, uint16_t groupCount, const uint16_t* groupSizes)
        : count_(count), groupCount_(groupCount), sizes_(groupSizes) {}

    int Count() const { return count_ + groupCount_ - 1; }
    int ItemCount() const { return count_; }

    // The item shown on a line, or kSeparator.
    int ItemAt(int line) const {
        int item = 0;
        for (int group = 0; group < groupCount_; ++group) {
            const int size = GroupSize(group, item);
            if (line < size) return item + line;
            line -= size;
            item += size;
            if (line == 0) return kSeparator;
            --line;
        }
        return kSeparator;
    }

    int LineOf(int wanted) const {
        int item = 0;
        int line = 0;
        for (int group = 0; group < groupCount_; ++group) {
            const int size = GroupSize(group, item);
            if (wanted < item + size) return line + wanted - item;
            item += size;
            line += size + 1;
        }
        return line;
    }

private:
    int GroupSize(int group, int firstItem) const {
        const int left = count_ - firstItem;
        if (group == groupCount_ - 1 || sizes_ == nullptr) return left;
        return sizes_[group] < left ? sizes_[group] : left;
    }

    int count_;
    int groupCount_;
    const uint16_t* sizes_;
};

// What the window shows and how it paints its lines.
struct ListView {
    const Lines* lines;
    const char* const* items;
    int left, top, width, rows, itemColumn;
    uint8_t plainAttr, highlightAttr;
    int firstLine = 0;
    int selected = 0;

    int Row(int line) const { return top + 1 + line - firstLine; }

    void PaintLine(int line, uint8_t attr) const {
        const int row = Row(line);
        const int item = lines->ItemAt(line);
        if (item == kSeparator) {
            PutRun(left + 1, row, width - 2, '-', attr);
        } else {
            PutRun(left + 1, row, width - 2, kBlankChar, attr);
            PutText(itemColumn, row, attr, items[item]);
        }
    }

    void PaintAll() const {
        for (int line = firstLine; line < firstLine + rows; ++line) PaintLine(line, plainAttr);
    }

    void Highlight() const { PaintLine(lines->LineOf(selected), highlightAttr); }

    // The first rows of the list into the freshly drawn (blank) window.
    void FillFirstRows() {
        // Leading empty groups could push item 0 below the window.
        if (lines->LineOf(0) >= rows) firstLine = lines->LineOf(0) - rows + 1;
        for (int line = firstLine; line < firstLine + rows; ++line) {
            const int item = lines->ItemAt(line);
            if (item == kSeparator) {
                PutRun(left + 1, Row(line), width - 2, '-', plainAttr);
            } else {
                PutText(itemColumn, Row(line), plainAttr, items[item]);
            }
        }
    }

    // Down and Up wrap around to the other end of the list; PgUp and PgDn
    // go to its ends.  Other keys do nothing.
    void Move(platform::KeyStroke key) {
        const int lastItem = lines->ItemCount() - 1;
        const int lastFirstLine = lines->Count() - rows;
        if (HasScanCode(key, kScanDown)) {
            if (selected == lastItem) {
                MoveTo(0, 0);
            } else {
                MoveTo(selected + 1, -1);
            }
        } else if (HasScanCode(key, kScanUp)) {
            if (selected == 0) {
                MoveTo(lastItem, lastFirstLine);
            } else {
                MoveTo(selected - 1, -1);
            }
        } else if (HasScanCode(key, kScanPgUp)) {
            MoveTo(0, 0);
        } else if (HasScanCode(key, kScanPgDn)) {
            MoveTo(lastItem, lastFirstLine);
        }
    }

    // Puts the highlight on `item`, scrolling only as far as needed (or to
    // `forcedFirst` when that is not negative).
    void MoveTo(int item, int forcedFirst) {
        PaintLine(lines->LineOf(selected), plainAttr);
        selected = item;
        const int line = lines->LineOf(item);
        int first = firstLine;
        if (forcedFirst >= 0) first = forcedFirst;
        if (line < first) first = line;
        if (line > first + rows - 1) first = line - rows + 1;
        if (first != firstLine) {
            firstLine = first;
            PaintAll();
        }
        Highlight();
    }
};

int LongestItem(const char* const* items, int count) {
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        const int length = BoundedLength(items[i], kMaxItemLength + 1);
        if (length > kMaxItemLength) return -1;
        if (length > longest) longest = length;
    }
    return longest;
}

// Result of a function key for the highlighted item, or 0 when the key is
// not one of the enabled ones.
int FunctionKeyResult(platform::KeyStroke key, uint8_t fkeysA, uint8_t fkeysB) {
    if (fkeysA == 1) {
        if (HasScanCode(key, kScanF1)) return 100;
        if (HasScanCode(key, kScanF2)) return 110;
        if (HasScanCode(key, kScanF4)) return 120;
    }
    if (fkeysB == 1) {
        if (HasScanCode(key, kScanF3)) return 130;
        if (HasScanCode(key, kScanF8)) return 140;
    }
    return 0;
}

}  // namespace

int16_t CDispCtl::ListBox(uint8_t left, uint8_t top, uint8_t animate, uint8_t frameStyle,
                          uint8_t bg, uint8_t itemFg, uint8_t frameFg, uint8_t shadow,
                          const char* header, uint8_t headerFg, const char* const* items,
                          uint16_t count, uint8_t rows, uint16_t groupCount,
                          const uint16_t* groupSizes, uint8_t highlightBg, uint8_t edge,
                          uint8_t /*reserved*/, uint8_t fkeysA, uint8_t fkeysB) {
    // Nothing to choose from: the same answer as Esc.
    if (count == 0 || items == nullptr) return -1;
    if (groupCount < 1) groupCount = 1;
    const Lines lines(count, groupCount, groupSizes);
    int shown = rows;
    if (shown > lines.Count()) shown = lines.Count();
    if (shown < 1) shown = 1;
    // The window grows to the whole screen at most.
    if (shown > kMaxRows) shown = kMaxRows;
    const int height = shown + 2;

    const int longest = LongestItem(items, count);
    if (longest < 0) return 0;
    const int headerLength = header != nullptr ? static_cast<int>(std::strlen(header)) : 0;
    int width = longest + 2;
    int itemColumn = left + 1;
    if (headerLength > longest) {
        width = headerLength + (headerLength % 2 == 0 ? 4 : 5);
        itemColumn = 41 - longest / 2;
    }

    console::HideCursor();
    if (animate != 0) {
        OpenWindow(left, top, width, height, kOpenStepMs, bg, frameStyle, frameFg, shadow,
                   headerFg, header, edge);
    } else {
        DrawWindow(left, top, width, height, bg, frameStyle, frameFg, shadow, headerFg, header,
                   edge, 1, kLightGray);
    }

    ListView view{&lines, items, left, top, width, shown, itemColumn, Attr(itemFg, bg),
                  Attr(itemFg, highlightBg)};
    view.FillFirstRows();
    view.Highlight();

    for (;;) {
        const platform::KeyStroke key = ReadKeyStroke();
        if (key.charCode == kKeyEnter) return static_cast<int16_t>(view.selected);
        if (key.charCode == kKeyEsc) return -1;
        if (const int base = FunctionKeyResult(key, fkeysA, fkeysB); base != 0) {
            return static_cast<int16_t>(view.selected + base);
        }
        view.Move(key);
    }
}
