// A train line with stand-in unit builders for the movement modes: a composition parameter
// holds the unit's length ("C1=100"), units are placed at the end of the line they enter
// from, and the placement and coupling do what the train placement does with positions,
// directions and carried units. What the mode asked for is recorded.
#pragma once

#include <gtest/gtest.h>

#include "program/core/state/window_parts.h"
#include "program/core/state/program_state.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/core/params/param_table.h"
#include "program/trains/show_queues.h"
#include "program/trains/line_params.h"
#include "program/trains/movement_modes.h"
#include "program/trains/train_picture.h"
#include "program/trains/train_start.h"
#include "program/trains/train_start_state.h"
#include "show_fixture.h"

namespace modes_test {

// The train line's width in pixels; a unit entering heading left starts at this X, at the line's
// right end.
inline constexpr int32_t kLine = 1000;
// Every unit NewUnit builds gets this couple distance.
inline constexpr int32_t kCoupleDist = 10;
inline constexpr float kSectSpeed = 4;

// One coupleTrainPictures request, kept with its arguments as given, in the order the mode made
// them.
struct Coupling {
    int32_t first, second;
    int16_t side;
    uint8_t noMove;
};

class ModeLine : public show_test::ShowTest {
protected:
    // The recorded lists are cleared and the pictures, parameters and start state reset before the
    // train is built, so each test starts with train-line records and nothing recorded from an
    // earlier one.
    void SetUp() override {
        show_test::ShowTest::SetUp();
        placed.clear();
        made.clear();
        couplings.clear();
        paintedBg.clear();
        yov::ResetTrainPictures();
        yov::paramTable().ClearParams();
        yov::trainStart() = yov::TrainStartState{};
        // 0 leaves the direction open: Place then takes it from its direction parameter, or else
        // from the train record's Direction (1 here).
        yov::trainStart().CurDirection = 0;
        yov::SectRec& s = Sect(1);
        s.Speed = u"4";
        s.Accel = u"0.2";
        s.Decel = u"0.3";
        s.Direction = u"R";
        yov::showState().CurSect = 1;
        const int32_t root = Root();
        train = yov::NewTrainRec(0);
        event = yov::AddTimedEvent(yov::event_kind::kTrainLine, train, root, 0, 60);
        yov::TrainRec& r = rec();
        r.Event = event;
        r.Width = kLine;
        r.VehicleHeight = 40;
        r.Direction = 1;
        r.Sect = 1;
        r.Flags |= yov::train_flag::kAreaPainted;
        yov::InsertActiveTrain(train);
        yov::showState().CurTrain = train;
        // Constructing Builders installs it as the unit builders through its ScopedInstall member,
        // so the mode code reaches this fixture for as long as builders_ holds it.
        builders_.emplace(*this);
        // The tests' actions are unclosed brackets: each one that runs names itself in the
        // error log, read here through the log view.
        yov::programState().run.RunMode = 14;
        logView_.emplace(ranActions);
    }
    // Undoes SetUp in reverse: the log view and builders are uninstalled before the pictures and
    // parameters they write to are reset.
    void TearDown() override {
        logView_.reset();
        yov::programState().run.RunMode = 0;
        builders_.reset();
        yov::ResetTrainPictures();
        yov::paramTable().ClearParams();
        show_test::ShowTest::TearDown();
    }

    // Throws if the train record is gone. Members are numbered from 1: NewUnit stores a unit under
    // its member number and raises MemberCount to the highest number seen.
    yov::TrainRec& rec() { return yov::trains().at(train); }
    yov::TrainPicture& unit(int32_t member) { return yov::trainPictures()[rec().Members[static_cast<size_t>(member)]]; }
    int32_t id(int32_t member) { return rec().Members[static_cast<size_t>(member)]; }

    // Reads the line and runs the mode's case.
    void SetUpLine(std::u16string_view line) {
        // Clears the table first, so only this line's parameters are present; the mode is chosen
        // from the upper-cased M parameter, "" when absent.
        yov::paramTable().ClearParams();
        yov::paramTable().ParseParams(line);
        const std::u16string word = plat::ucase(yov::paramTable().GetParam(u"M", u""));
        mode = yov::SelectMovementMode(word);
        yov::SetUpMovementMode(mode, train, 1);
        rec().State = yov::FirstProgramState(mode);
    }

    // Width comes from the named parameter's number; a missing or non-positive value raises error
    // 6002. Picture ids are Count+1, and Entries grows to hold that index: with Count 0 and
    // "C1=100", dir 1, the unit is picture 1 of width 100 at X = -100, just left of the line; with
    // dir -1 or 0 it starts at X = 1000.
    int32_t NewUnit(std::u16string_view key, int16_t dir, int32_t member) {
        const int32_t width = static_cast<int32_t>(plat::val(yov::paramTable().GetParam(key, u"")));
        if (width <= 0) throw yov::ProgramError(6002, u"No composition " + std::u16string(key));
        yov::TrainPictureTable& t = yov::trainPictures();
        const int32_t picture = ++t.Count;
        t.Entries.resize(std::max<size_t>(t.Entries.size(), static_cast<size_t>(picture) + 1));
        t[picture] = yov::TrainPicture{};
        yov::TrainPicture& p = t[picture];
        p.Width = width;
        p.Dir = dir;
        p.X = dir > 0 ? -width : kLine;
        p.MotionState = 1;
        p.CoupleDist = kCoupleDist;
        p.CreepSpeed = 0.5f;
        p.StartSpeed = 0.1f;
        p.AccelRate = 0.05f;
        p.BrakeRate = 0.05f;
        p.MemberPos = member;
        yov::TrainRec& r = rec();
        r.Members[static_cast<size_t>(member)] = picture;
        r.MemberCount = static_cast<uint8_t>(std::max<int32_t>(r.MemberCount, member));
        return picture;
    }

    // placed holds only the latest call's parameter names, joined by commas. Direction:
    // CurDirection, replaced by a non-zero direction parsed from parameter d, else the train's;
    // the chosen direction is written back to the train. Speed defaults to "4", accel and brake to
    // 0.05 when no name is given.
    int32_t Place(std::u16string_view c, std::u16string_view a, std::u16string_view b, std::u16string_view v,
                  std::u16string_view d) {
        placed = std::u16string(c) + u"," + std::u16string(a) + u"," + std::u16string(b) + u"," + std::u16string(v) +
                 u"," + std::u16string(d);
        int16_t dir = yov::trainStart().CurDirection;
        if (!d.empty()) {
            const int16_t given =
                yov::lineReaders().ParseDirection(yov::paramTable().GetParam(d, u""), rec().Direction, 0);
            if (given != 0) dir = given;
        }
        if (dir == 0) dir = rec().Direction;
        const int32_t u1 = NewUnit(c, dir, 1);
        yov::TrainPicture& p = yov::trainPictures()[u1];
        const float speed = yov::paramTable().GetParamOrRandom(v, 0, u"4");
        p.Speed = speed;
        p.TargetSpeed = speed;
        p.AccelRate = a.empty() ? 0.05f : yov::lineReaders().GetParamNonZero(a, 0, u"0.05");
        p.BrakeRate = b.empty() ? 0.05f : yov::lineReaders().GetParamNonZero(b, 0, u"0.05");
        rec().Direction = dir;
        return u1;
    }

    // Every request is recorded; the first unit's CoupledId is narrowed to 8 bits and the second
    // takes its direction. With noMove set, positions are left alone. Otherwise side < 0 makes the
    // first unit the left one; heading left, the right unit is moved to butt the left's end, else
    // the left is moved: a at X = -100 heading right, b of width 50, side 1 gives b.X = -150.
    void Couple(int32_t first, int32_t second, int16_t side, uint8_t noMove) {
        couplings.push_back({first, second, side, noMove});
        yov::TrainPicture& a = yov::trainPictures()[first];
        yov::TrainPicture& b = yov::trainPictures()[second];
        a.CoupledId = static_cast<uint8_t>(second);
        b.Dir = a.Dir;
        if (noMove != 0) return;
        yov::TrainPicture& left = side < 0 ? a : b;
        yov::TrainPicture& right = side < 0 ? b : a;
        if (a.Dir < 0)
            right.X = left.X + left.Width;
        else
            left.X = right.X - left.Width;
    }

    int32_t train = 0;
    int32_t event = 0;
    yov::MovementMode mode = yov::MovementMode::Simple;
    // Overwritten by each Place call, not appended.
    std::u16string placed;
    std::vector<std::u16string> made;
    std::vector<Coupling> couplings;
    std::vector<std::u16string> paintedBg;
    std::vector<std::u16string> ranActions;  // the actions that ran, in order

    // When set, placeTrain returns 0 without calling Place, so nothing is recorded in placed.
    bool placeNothing = false;  // the placement builds no picture

private:
    // The cases' units: boxes of the composition parameter's width, placed, made and coupled
    // here, each written down.
    class Builders : public yov::UnitBuilders {
    public:
        explicit Builders(ModeLine& line) : line_(line) {}
        int32_t placeTrain(int32_t, std::u16string_view c, std::u16string_view a, std::u16string_view b,
                           std::u16string_view v, std::u16string_view d) override {
            return line_.placeNothing ? 0 : line_.Place(c, a, b, v, d);
        }
        // Every request is recorded as key@member, with "m" when mirrored, even when no picture is
        // built. A mirrored unit takes the opposite of CurDirection; with CurDirection 0 it gets 0
        // and starts at the line's right end.
        int32_t makeTrainPicture(std::u16string_view key, int32_t member, uint8_t mirror) override {
            const int16_t dir = yov::trainStart().CurDirection;
            line_.made.push_back(std::u16string(key) + u"@" + yov::decimal(member) + (mirror != 0 ? u"m" : u""));
            // A composition that is not there builds no picture, as the real build makes none.
            if (yov::paramTable().GetParam(key, u"").empty()) return 0;
            return line_.NewUnit(key, static_cast<int16_t>(mirror != 0 ? -dir : dir), member);
        }
        void coupleTrainPictures(int32_t first, int32_t second, int16_t side, uint8_t noMove) override {
            line_.Couple(first, second, side, noMove);
        }
        void paintEmptyLine(int32_t, const std::u16string& bg) override { line_.paintedBg.push_back(bg); }

    private:
        ModeLine& line_;
        // Declared after line_, so installing happens once the reference is set, and uninstalling
        // comes with the Builders object's destruction.
        yov::ScopedInstall<yov::UnitBuilders> use_{*this};
    };
    std::optional<Builders> builders_;

    // The error log's view: the actions named in its lines.
    class ActionLog : public yov::WindowParts {
    public:
        explicit ActionLog(std::vector<std::u16string>& ran) : ran_(ran), use_(*this) {}
        // Takes the text between the last '[' before " (column" and that marker: a line ending
        // "[GO (column 4)" adds "GO". A line without the marker, or without a '[' before it, adds
        // nothing.
        void appendToLogView(const std::u16string& line) override {
            const size_t end = line.find(u" (column");
            const size_t at = end == std::u16string::npos ? end : line.rfind(u'[', end);
            if (at != std::u16string::npos) ran_.push_back(line.substr(at + 1, end - at - 1));
        }

    private:
        std::vector<std::u16string>& ran_;
        yov::ScopedInstall<yov::WindowParts> use_;
    };
    std::optional<ActionLog> logView_;
};

}  // namespace modes_test
