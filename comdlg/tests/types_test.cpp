/*
 * Tests the types box. open_types opens only when there are filter pairs and marks the type in
 * force. A typed pattern is offered first, moving every pair's index up by one. type_moved clamps
 * each move to the first and last entry.
 */
#include "terminal/browse/types.h"

#include "tests/dialog_steps.h"
#include "tests/rows.h"

using namespace comdlg;

namespace {

TypesBox two_types()
{
    // Two pairs with the second in force, so opening marks index 1.
    return {{two_pairs, 1, std::nullopt}, false, 0};
}

TEST(types, without_pairs_there_is_nothing_to_open)
{
    TypesBox none;
    open_types(none);
    EXPECT_FALSE(none.open);
    TypesBox types = two_types();
    open_types(types);
    EXPECT_TRUE(types.open);
    EXPECT_EQ(types.mark, 1u) << "on the type in force";
    use_typed_pattern(types.offered, "*.c");
    open_types(types);
    EXPECT_EQ(types.mark, 0u) << "on the typed pattern, offered first";
}

TEST(types, moves_stop_at_the_first_and_the_last_type)
{
    TypesBox types = two_types();
    use_typed_pattern(types.offered, "*.c");
    struct {
        size_t from;
        Action action;
        size_t to;
    } moves[] = {{0, Action::up, 0},        {0, Action::down, 1},     {2, Action::down, 2},
                 {0, Action::page_down, 2}, {2, Action::page_up, 0},  {1, Action::first, 0},
                 {1, Action::last, 2}};
    for (const auto &move : moves)
        EXPECT_EQ(type_moved(types, move.from, move.action, 16), move.to) << move.from << " " << static_cast<int>(move.action);
}

} // namespace
