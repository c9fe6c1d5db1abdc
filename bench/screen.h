// A terminal screen rebuilt from what a program writes to it: enough of
// xterm's control sequences to follow ncurses, which sends only what changed
// since its last refresh, so the frame can be read as a person sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Screen {
public:
    Screen(int width, int height);

    void feed(std::string_view bytes);
    const std::string &row(int index) const { return rows_[static_cast<size_t>(index)]; }
    int height() const { return height_; }

private:
    void ground(char c);
    void escape(char c);
    void control_sequence(char final);
    void put(char c);
    void line_feed();
    void scroll_up(int top, int bottom, int count);
    void scroll_down(int top, int bottom, int count);
    void go(int row, int column);
    int parameter(size_t index, int fallback) const;

    enum class State { ground, escape, csi, osc, osc_escape, charset };

    int width_, height_;
    std::vector<std::string> rows_;
    int row_ = 0, column_ = 0;
    bool wrap_pending_ = false;
    int region_top_ = 0, region_bottom_;
    int saved_row_ = 0, saved_column_ = 0;
    char last_ = ' ';
    State state_ = State::ground;
    std::string sequence_; // a control sequence's parameter and intermediate bytes
};
