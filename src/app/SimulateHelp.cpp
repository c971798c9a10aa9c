/*
 * Holds the whole usage text of the simulate subcommand as one string constant and hands out a
 * pointer to it. Nothing is built, formatted or looked up at run time, so the option names,
 * defaults, file names and exit codes in it are plain words that no compiler check ties to the
 * option parser or to StudyOptions. Whoever changes an option or a default has to change the text
 * here in the same step.
 */
#include "app/SimulateHelp.h"

namespace tiltyard::app {

// The pointer leads to a string literal, which lives as long as the program: callers must not free
// it or write to it. Print it as data, for example with fputs or through %s; used as a printf
// format, the percent sign in "95 %" would be read as the start of a conversion.
const char* SimulateHelpText() {
    // A raw string, so quotes and line breaks print just as typed. It starts right at "usage:"
    // with no blank line before it, and it must not contain a closing parenthesis directly
    // followed by a double quote, which would end it early. By the rules it states, --seed 5
    // --matches 3 plays seeds 5, 6 and 7, and a search target of 0.3 gets a tolerance of 0.01,
    // because 2 % of it is only 0.006.
    return R"(usage: tiltyard simulate --matches N [--jobs J] [--seed S] [--tuning FILE] [--mode NAME] [--out DIR]
                         [--shard K/N] [--no-plots]
       tiltyard simulate --resume DIR [--jobs J] [--no-plots]
       tiltyard simulate --merge DIR... --out DIR [--no-plots]
       tiltyard simulate --compare A B [C ...] [--matches N] [--seed S] [--detect D] --out DIR
       tiltyard simulate --sweep KEY=V1,V2,... --matches N [--seed S] [--tuning FILE] --out DIR
       tiltyard simulate --search KEY=LO..HI [KEY=LO..HI ...] --target METRIC=VALUE [--tolerance T]
                         [--trials N] --matches N [--seed S] [--tuning FILE] --out DIR
       tiltyard simulate --rate A.json B.json [C.json ...] --matches N [--seed S] --out DIR

Plays bots-only arena matches, one per seed, prints a summary (wins by slot and breed with 95 %
intervals, scores, knock-outs, props, and the design questions: does the leader at each 10 s
win, comebacks from 50 points behind, lead changes, a knock-out's points, knock-outs and smashes
per minute, the player's slot on its own) and with --out writes the study's files and plots.

  --matches N        matches to play, seeds S to S+N-1 (1 to 10000000)
  --seed S           the first seed (default 1)
  --jobs J           worker processes (default: one per core); never changes a result
  --tuning FILE      a JSON object of arena tuning values ("-" or a pipe for standard input)
  --mode NAME        play a mode of the arena by its name instead of the arena itself
  --out DIR          write study.json, summary.txt, metrics.json, matches.csv, matches.jsonl and
                     the plots into DIR (without it: the summary alone)
  --no-plots         leave the plots out (studies, compares, sweeps)
  --shard K/N        play part K of N of the study's seeds (put together with --merge)
  --resume DIR       play the seeds a stopped study in DIR lacks, with its tuning and seeds
  --merge DIR...     put finished parts together in seed order into --out DIR
  --compare A B ...  compare two or more studies: each a finished study folder, taken as it is,
                     or a tuning file, played on --matches N into DIR/A, DIR/B, ...; a
                     chi-square over every study, each pair Holm-adjusted, each slot's and
                     mean's change from A with 95 % intervals, the matches needed and what this
                     size can detect, the forest plot compare.png (needs python3-scipy)
  --detect D         the win-share change --compare sizes its power line for (default 0.05)
  --sweep KEY=V,...  one study per value of a tuning key into DIR/KEY=V; a value this build
                     already played on these seeds and tuning is kept, a stopped one resumes;
                     sweep.csv and sweep.png (means, slot shares, lead retention)
  --search KEY=LO..HI
                     search the key's range (give several for several keys) with Optuna
                     (python3-optuna), each trial a study of the same seeds in DIR/trial-N;
                     resumable (DIR/search.db); the best tuning in DIR/best.json
  --target METRIC=V  what the search aims at: leaderAt60, playerSlotShare, comebackShare,
                     leadChanges, knockOutPoints, emptyKnockOutShare, knockOutsPerMinute,
                     smashesPerMinute, winnerScore, winnerMargin or propsLeft
  --tolerance T      how near the target ends the search (default 2 % of it, at least 0.01)
  --trials N         the search's budget of trials (default 20)
  --rate A B ...     rate bot variants (tuning files that differ only in botSpeed,
                     botDistanceTargeting, botStrikeCycleMin, botStrikeCycleMax, botTarget and
                     botChaseRange) in a round-robin: every pair plays the N seeds, half with the
                     first variant on the odd slots, half swapped; Bradley-Terry ratings with
                     95 % intervals in DIR/rate.txt and rate.json (needs python3-scipy)
  --help, -h         this text

Exit codes: 0 done; 1 a match failed, the study was stopped or a search missed its target;
2 bad options or files, or a Python module the command needs is missing.
)";
}

}  // namespace tiltyard::app
