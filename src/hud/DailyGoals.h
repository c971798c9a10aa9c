#pragma once
#include <array>
#include <string>
#include <vector>

#include "hud/DailyChallenge.h"
#include "hud/PlayerRecords.h"

namespace tiltyard {

// Three goals a day, the same for every player on that date, each met within one match.
struct DailyGoal {
    enum class Kind { KnockOuts, Smashes, Points, Streak, TopThree, Win, OnMount, TopThreeLastRider };
    const char* id;  // its texts: "goal.<id>" ("3 knock-outs in one match") and "goal.<id>.brief"
    Kind kind;
    int target;
};
// The goal in the language in use, whole or brief (for the start scene's page).
std::string GoalText(const DailyGoal& goal);
std::string GoalBrief(const DailyGoal& goal);
inline constexpr int kGoalsADay = 3;
// Experience for each goal met, once a day.
inline constexpr int kGoalExperience = 25;

std::array<DailyGoal, kGoalsADay> GoalsFor(const CalendarDate& date);
// How far one match went toward a goal (knock-outs, props smashed, points, seconds...).
int GoalProgress(const DailyGoal& goal, const MatchFigures& match);

// Counts a match into the day's goals kept in the records (progress is the best match of the
// day); returns the goals it met for the first time, whose experience it adds.
std::vector<DailyGoal> CountGoals(PlayerRecords& records, const CalendarDate& today, const MatchFigures& match);
// "3 knock-outs 1/3, 20 props 20/20 done, ..." for the records page; progress of another day reads 0.
std::string GoalsLine(const PlayerRecords& records, const CalendarDate& today);

// Days in a row with a daily match played: counted when a daily ends on `today`.
void CountDailyDay(PlayerRecords& records, const CalendarDate& today);
// Days since 1970-01-01.
long DayNumber(const CalendarDate& date);

}  // namespace tiltyard
