/*
 * Goes through an arena tuning field by field, replacing unusable values and logging each
 * replacement. Mends happen in place and in a fixed order, since later checks read fields that
 * earlier ones may have just corrected. The packed name lists are checked as well, but problems
 * there are only reported.
 */
#include "content/ContentChecks.h"

#include <cmath>

#include "content/ArenaScene.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace tiltyard::content {
namespace {

void Report(std::vector<std::string>& out, std::string message) {
    message = "Arena content: " + message;
    LogLine(message);
    out.push_back(std::move(message));
}

}  // namespace

std::vector<std::string> CheckArenaTuning(ArenaTuning& t) {
    std::vector<std::string> problems;
    const ArenaTuning defaults = ArenaDefaults();

    const Vec3 lo = t.leftDownBorder, hi = t.rightUpBoarder;
    // Written as !(lo < hi) so that equal corners, which enclose no area, are refused too. Both
    // corners are replaced together, as one given corner paired with one standard corner could
    // still be inverted.
    if (!lo.IsFinite() || !hi.IsFinite() || !(lo.x < hi.x) || !(lo.z < hi.z)) {
        Report(problems, "the arena's border corners do not span a rectangle; using x -63..57, z -6..43.75");
        t.leftDownBorder = defaults.leftDownBorder;
        t.rightUpBoarder = defaults.rightUpBoarder;
    }
    const Vec3 p = t.playerStart;
    // Compares with the borders in `t` rather than lo and hi, which still hold the values from
    // before any mending. A start exactly on the border is accepted.
    if (!p.IsFinite() || p.x < t.leftDownBorder.x || p.x > t.rightUpBoarder.x || p.z < t.leftDownBorder.z ||
        p.z > t.rightUpBoarder.z) {
        Report(problems, "the player's starting point lies outside the arena; starting at its centre");
        t.playerStart = ArenaCentre(t) + Vec3{0, 1, 0};
    }
    if (!t.cameraOffset.IsFinite()) {
        Report(problems, "the camera offset is not a number; using the standard one");
        t.cameraOffset = defaults.cameraOffset;
    }

    if (t.enemysCount < 0) {
        Report(problems, "enemysCount is " + std::to_string(t.enemysCount) + "; using 0");
        t.enemysCount = 0;
    }
    if (t.enemysCount > 0 && t.bots.empty()) {
        Report(problems, "there are bots to spawn but no bot templates; using the standard ones");
        t.bots = defaults.bots;
    }
    // Needs the count already raised to 0 or more: with enemysCount -3 and 10 rows, the count
    // becomes 0, riders is 1, and the rows are cut to 1 with a second message.
    const int riders = t.enemysCount + 1;
    if (t.leaderboardRows != riders) {
        Report(problems, "the leaderboard has " + std::to_string(t.leaderboardRows) + " rows for " + std::to_string(riders) +
                             " riders; using one row per rider");
        t.leaderboardRows = riders;
    }
    if (t.pullCount < 1) {
        Report(problems, "pullCount is " + std::to_string(t.pullCount) + "; using 1");
        t.pullCount = 1;
    }
    if (t.killStreakBanners.empty()) {
        Report(problems, "there are no kill-streak banners; using one");
        // Takes the first standard banner, so ArenaDefaults must list at least one.
        t.killStreakBanners = {defaults.killStreakBanners.front()};
    }
    if (t.propCount < 0) {
        Report(problems, "propCount is " + std::to_string(t.propCount) + "; using 0");
        t.propCount = 0;
    }
    if (!std::isfinite(t.percentNeed)) {
        Report(problems, "percentNeed is not a number; using 98");
        t.percentNeed = defaults.percentNeed;
    }

    // These were logged inside CheckNameLists, so they are just added to the result; passing them
    // to Report again would log them twice.
    for (std::string& problem : CheckNameLists()) problems.push_back(std::move(problem));
    return problems;
}

std::vector<std::string> CheckNameLists() {
    std::vector<std::string> problems;
    for (const char* list : {"names_1", "names_2"}) {
        const auto text = Resources::Text(list);
        std::vector<std::string> names;
        std::string error;
        if (!text)
            error = "is not packed with the game";
        else if (!ParseStringArray(*text, names, error))
            error = "cannot be read (" + error + ")";
        else if (names.empty())
            error = "holds no names";
        if (!error.empty()) Report(problems, "the name list \"" + std::string(list) + "\" " + error + "; bots get a fallback name");
    }
    return problems;
}

}  // namespace tiltyard::content
