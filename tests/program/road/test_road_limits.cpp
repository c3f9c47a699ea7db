// What a script can ask for beyond the show's bounds, from its text to the screen: a picture
// whose few bytes claim 4 GiB is refused by name before anything is taken for it, as a
// vehicle and as a background, and the rest of the scene runs; a scene of 2,000 paths runs the
// paths that fit in the train table and says once, with the line, that the others are left out.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

// The 13 bytes of a GIF whose logical screen is 65535 x 65535 pixels, and nothing else.
const std::string kClaimsFourGigabytes("GIF89a\xff\xff\xff\xff\xf7\x00\x00", 13);

long PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST(RoadLimits, APictureThatClaimsFourGigabytesIsRefusedByNameAndTheRestRuns) {
    const road::Scratch scratch;
    const std::string stock = road::WriteDemoStockWith("bomb.stk", "BOMB;RE *YOV;G;;bomb.gif\n");
    const std::string bomb = road::WriteFile("bomb.gif", kClaimsFourGigabytes);
    const std::string background = road::WriteFile("background.gif", kClaimsFourGigabytes);
    road::WriteFile("bomb.ttt", road::ScriptHead(5, stock) +
                                    "M=SIMPLE;C=BOMB;V=12;D=R\n"
                                    "M=SIMPLE;C=E40;V=12;D=L;BG=(" +
                                    road::PictureName(background) + ":0..100)\n");
    int trains = 0;
    const road::Run run = road::RunScript("bomb.ttt", 600, [&](const road::Frame&) {
        for (int32_t t : road::TrainsWithPictures())
            if (road::LineText(t).find("E40") != std::string::npos) ++trains;
    });
    EXPECT_GT(road::CountLogLines(run.log, "Error -10009 loading " + bomb +
                                               ": Picture larger than 16384 pixels a side or 16,777,216 pixels in all"),
              0)
        << run.log;
    // A layer names its picture with "\" (road::PictureName), as the log does.
    EXPECT_GT(road::CountLogLines(run.log, "Error -10009 loading " + road::PictureName(background)), 0) << run.log;
    EXPECT_GT(trains, 0) << "the E40 runs, without its background";
    // The work buffer of the claimed screen was 4 GiB, cleared before any image was read.
    EXPECT_LT(PeakResidentMegabytes(), 1024);
}

TEST(RoadLimits, TwoThousandPathsRunWhatFitsTheTrainTableAndSayWhichAreLeftOut) {
    const road::Scratch scratch;
    std::string script = road::DemoHead(5) + "$SCENE\n";
    for (int i = 0; i < 2000; ++i)
        script += "$PATH Y=" + std::to_string(60 + i % 200) + ";D=R\nM=SIMPLE;C=E40;V=20\n$ENDPATH\n";
    script += "$ENDSCENE\n";
    const std::string file = road::WriteFile("paths.ttt", script);
    size_t most = 0;
    const road::Run run = road::RunScript(
        "paths.ttt", 300, [&](const road::Frame&) { most = std::max(most, road::TrainsWithPictures().size()); });
    // The scene's record and 254 paths fill the table; the 255th path's header is line
    // 4 + 3 * 254 of the file (the head is two lines, then the scene's).
    const std::string left =
        "The show runs at most 255 trains, paths and scenes at once: the scene's paths from the one in " + file +
        " line 766 on are left out";
    EXPECT_EQ(road::CountLogLines(run.log, left), 1) << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "Overflow"), 0) << run.log;
    EXPECT_EQ(run.frames, 300) << "the show ran until it was asked to stop";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_GT(most, 10u) << "the paths that fit run their trains";
}

}  // namespace
