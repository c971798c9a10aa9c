/*
 * Draws the day's goals from the date and counts matches against them in the player's records.
 * GoalsFor gives a date the same goals in the same order, so the records need only the date and
 * one number per position. That number is the best single match of the day, not a sum over
 * matches.
 */
#include "hud/DailyGoals.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Texts.h"

namespace tiltyard {
namespace {
using Kind = DailyGoal::Kind;
// GoalsFor picks by index, so reordering or resizing this table changes the goals of existing
// dates. Each id also forms text keys: "win" reads goal.win and goal.win.brief.
constexpr DailyGoal kGoals[] = {
    {"knockOuts3", Kind::KnockOuts, 3}, {"knockOuts5", Kind::KnockOuts, 5}, {"smash20", Kind::Smashes, 20},
    {"smash35", Kind::Smashes, 35},     {"points30", Kind::Points, 30},     {"points80", Kind::Points, 80},
    {"streak2", Kind::Streak, 2},       {"streak3", Kind::Streak, 3},       {"topThree", Kind::TopThree, 1},
    {"win", Kind::Win, 1},              {"onMount90", Kind::OnMount, 90},  {"topThreeLastRider", Kind::TopThreeLastRider, 1},
};
constexpr int kPool = static_cast<int>(std::size(kGoals));

int* Progress(PlayerRecords& r, int i) { return i == 0 ? &r.goal0 : i == 1 ? &r.goal1 : &r.goal2; }
int ProgressOf(const PlayerRecords& r, int i) { return i == 0 ? r.goal0 : i == 1 ? r.goal1 : r.goal2; }
}  // namespace

std::string GoalText(const DailyGoal& goal) { return Tr(std::string("goal.") + goal.id); }
std::string GoalBrief(const DailyGoal& goal) { return Tr(std::string("goal.") + goal.id + ".brief"); }

long DayNumber(const CalendarDate& d) {
    // Days from the civil calendar: March-based years put the leap day last.
    const long y = d.year - (d.month <= 2);
    // Integer division rounds towards zero, so negative years are shifted first: year -1 belongs
    // to era -1, not 0.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era 4 gives 584388 and the day within it is 135080; they add up to 719468, so
    // the result is 0.
    return era * 146097 + doe - 719468;
}

// Its own mixing of the date, so choosing goals never touches the match's random numbers.
std::array<DailyGoal, kGoalsADay> GoalsFor(const CalendarDate& date) {
    unsigned long long state = static_cast<unsigned long long>(DayNumber(date)) * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    std::array<DailyGoal, kGoalsADay> goals{};
    bool taken[kPool] = {};
    for (int i = 0; i < kGoalsADay; ++i) {
        state ^= state >> 33;
        state *= 0xff51afd7ed558ccdull;
        state ^= state >> 33;
        int pick = static_cast<int>(state % kPool);
        // No two goals of one kind on a day.
        for (int tries = 0; tries < kPool; ++tries, pick = (pick + 1) % kPool) {
            bool sameKind = taken[pick];
            for (int j = 0; j < i && !sameKind; ++j) sameKind = goals[static_cast<std::size_t>(j)].kind == kGoals[pick].kind;
            // A clash moves on to the next entry, wrapping at the end: with knockOuts3 already
            // drawn, a pick of knockOuts5 slides on to smash20.
            if (!sameKind) break;
        }
        taken[pick] = true;
        goals[static_cast<std::size_t>(i)] = kGoals[pick];
    }
    return goals;
}

int GoalProgress(const DailyGoal& goal, const MatchFigures& m) {
    switch (goal.kind) {
        case Kind::KnockOuts: return m.knockOuts;
        case Kind::Smashes: return m.smashes;
        case Kind::Points: return m.points;
        case Kind::Streak: return m.longestStreak;
        case Kind::TopThree: return PlaceCounts(m) && m.rank <= 3 ? 1 : 0;
        case Kind::Win: return PlaceCounts(m) && m.rank == 1 ? 1 : 0;
        case Kind::TopThreeLastRider: return m.mode == "Last rider standing" && PlaceCounts(m) && m.rank <= 3 ? 1 : 0;
        // Clamped before the cast so the value fits an int: 90.9 seconds count as 90 and a
        // negative time as 0.
        case Kind::OnMount: return static_cast<int>(std::min(std::floor(std::max(0.0, m.timeAlive)), 1e6));
    }
    return 0;
}

std::vector<DailyGoal> CountGoals(PlayerRecords& r, const CalendarDate& today, const MatchFigures& match) {
    const std::string day = DateText(today);
    // Must come before counting, since the numbers of another day belong to that day's goals.
    if (r.goalsDate != day) {
        r.goalsDate = day;
        r.goal0 = r.goal1 = r.goal2 = 0;
    }
    std::vector<DailyGoal> met;
    const auto goals = GoalsFor(today);
    for (int i = 0; i < kGoalsADay; ++i) {
        const DailyGoal& goal = goals[static_cast<std::size_t>(i)];
        int* progress = Progress(r, i);
        const int now = std::max(0, GoalProgress(goal, match));
        // Pays only when this match lifts the best from below the target. With target 20 and 12
        // stored, a match of 15 stores 15 and pays nothing, 22 then pays, and a later 25 does not
        // pay again.
        if (*progress < goal.target && now >= goal.target) {
            met.push_back(goal);
            // The sum is made in long long, so it can be capped at INT_MAX without overflowing
            // first.
            r.xp = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(r.xp) + kGoalExperience));
        }
        *progress = std::max(*progress, now);
    }
    return met;
}

std::string GoalsLine(const PlayerRecords& r, const CalendarDate& today) {
    const bool same = r.goalsDate == DateText(today);
    const auto goals = GoalsFor(today);
    std::string line;
    for (int i = 0; i < kGoalsADay; ++i) {
        const DailyGoal& goal = goals[static_cast<std::size_t>(i)];
        // Numbers from another day show as 0; the records are read-only here, so the reset is left
        // to CountGoals.
        const int progress = same ? std::min(ProgressOf(r, i), goal.target) : 0;
        if (!line.empty()) line += Tr("results.listSeparator");
        line += progress >= goal.target
                    ? Tr("goal.done", {{"goal", GoalBrief(goal)}})
                    : Tr("goal.progress", {{"goal", GoalBrief(goal)}, {"now", FormatInteger(progress)}, {"target", FormatInteger(goal.target)}});
    }
    return line;
}

void CountDailyDay(PlayerRecords& r, const CalendarDate& today) {
    const auto last = ParseDate(r.dailyLast);
    const long gap = last ? DayNumber(today) - DayNumber(*last) : -1;
    if (gap == 0 && r.dailyStreak > 0) return;
    // Only the very next day extends the streak: from 2026-02-28 to 2026-03-01 the gap is 1 and 4
    // becomes 5. A longer gap, an earlier date or an unreadable one starts again at 1.
    r.dailyStreak = gap == 1 ? std::min(r.dailyStreak, INT_MAX - 1) + 1 : 1;
    r.dailyLast = DateText(today);
}

}  // namespace tiltyard
