// Opening bundles on the worker thread and loading assets through requests, driven by the frame
// loop with a manual clock. Completion is waited for by polling with a bounded count, never timed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AssetTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace engine::test;

namespace {

// Steps frames until the request is done; false if it is not done after many frames. Each frame
// gives the worker a moment so that the loop stays cheap while it reads.
template <class Request>
bool StepUntilDone(Engine& e, Request& r, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (r.IsDone()) return true;
        e.StepFrame(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return r.IsDone();
}

// A behaviour that opens a bundle in a routine, as the game's loader does.
class BundleLoader : public Behaviour {
public:
    std::shared_ptr<AssetBundleRequest> request;
    std::unique_ptr<AssetBundle> bundle;
    long long resumedFrame = -1;
    std::string assetName;
    Ref<TextAsset> asset;

    Routine Open() {
        co_await WaitOn(request);
        resumedFrame = Time::FrameCount();
        bundle = request->TakeBundle();
        if (bundle && !assetName.empty()) {
            auto load = bundle->LoadAssetAsync<TextAsset>(assetName);
            co_await WaitOn(load);
            asset = load->GetAsset<TextAsset>();
        }
    }
};

// The write end of a named pipe, opened on demand; opened and closed at the latest on scope exit
// so that a worker blocked opening the read end is always released.
class PipeWriter {
public:
    explicit PipeWriter(std::filesystem::path p) : m_Path(std::move(p)) {}
    ~PipeWriter() {
        if (!m_Opened) Open();
        Close();
    }
    void Open() {
        m_Opened = true;
        m_Fd = ::open(m_Path.c_str(), O_WRONLY);
    }
    bool Write(const std::vector<uint8_t>& b, size_t from, size_t to) {
        return m_Fd >= 0 && ::write(m_Fd, b.data() + from, to - from) == ssize_t(to - from);
    }
    void Close() {
        if (m_Fd >= 0) ::close(m_Fd);
        m_Fd = -1;
    }

private:
    std::filesystem::path m_Path;
    int m_Fd = -1;
    bool m_Opened = false;
};

}  // namespace

// The bundle arrives through a pipe the test feeds, so the load provably spans frames: the worker
// cannot finish before the test has written the last byte.
TEST(AsyncLoad, RoutineWaitsOverSeveralFramesForTheWorker) {
    TempDir dir;
    auto fifo = dir / "slow.quelt3d";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto bytes = Sample::Writer().Build();
    ASSERT_LT(bytes.size(), 16384u);  // fits a pipe's buffer: writes never block

    Engine e(std::make_unique<ManualClock>());
    LogCapture log;
    auto* go = GameObject::Create("loader");
    auto* loader = go->AddComponent<BundleLoader>();
    loader->request = AssetBundle::LoadFromFileAsync(fifo);
    loader->assetName = "table";
    PipeWriter pipe(fifo);  // destroyed before the request: releases the worker on any exit
    loader->StartRoutine(loader->Open());

    std::vector<float> progress;
    for (int i = 0; i < 5; ++i) {
        e.StepFrame(1 / 60.f);
        EXPECT_FALSE(loader->request->IsDone());
        EXPECT_EQ(loader->request->GetBundle(), nullptr);
        progress.push_back(loader->request->Progress());
    }
    EXPECT_EQ(loader->resumedFrame, -1);

    pipe.Open();
    ASSERT_TRUE(pipe.Write(bytes, 0, bytes.size() / 2));
    for (int i = 0; i < 3; ++i) {
        e.StepFrame(1 / 60.f);
        EXPECT_FALSE(loader->request->IsDone());  // the worker still waits for the rest
        progress.push_back(loader->request->Progress());
    }
    ASSERT_TRUE(pipe.Write(bytes, bytes.size() / 2, bytes.size()));
    pipe.Close();

    ASSERT_TRUE(StepUntilDone(e, *loader->request));
    progress.push_back(loader->request->Progress());
    e.StepFrame(1 / 60.f);  // the routine sees it in this frame's routine phase; its asset load,
                            // polled at once, goes through in the same step

    EXPECT_GT(loader->resumedFrame, 8);
    ASSERT_TRUE(loader->bundle);
    EXPECT_TRUE(loader->bundle->IsValid());
    ASSERT_TRUE(loader->asset);
    EXPECT_EQ(loader->asset->GetText(), Sample::Text());
    EXPECT_EQ(loader->asset.Get(), loader->bundle->LoadAsset<TextAsset>("table"));
    EXPECT_EQ(loader->request->GetBundle(), nullptr);  // taken
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(progress.front(), 0.f);
    EXPECT_EQ(progress.back(), 1.f);
    EXPECT_TRUE(log.Errors().empty());
}

TEST(AsyncLoad, FailuresAreLoggedOnTheMainThreadWhenPolled) {
    TempDir dir;
    auto good = Sample::Writer().Build();
    auto corrupt = good;
    *(corrupt.end() - 3) ^= 0x10;  // inside the last blob
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;  // none: the file does not exist
        bool exists;
        const char* expected;
    };
    const Case cases[] = {
        {"corrupt.quelt3d", corrupt, true, "checksum mismatch"},
        {"cut.quelt3d", {good.begin(), good.begin() + 50}, true, "truncated"},
        {"foreign.quelt3d", Bytes("<!doctype html>"), true, "not an asset bundle"},
        {"missing.quelt3d", {}, false, "cannot open"},
    };
    Engine e(std::make_unique<ManualClock>());
    for (const auto& c : cases) {
        auto path = dir / c.file;
        if (c.exists) WriteBytes(path, c.bytes);
        LogCapture log;
        auto request = AssetBundle::LoadFromFileAsync(path);
        ASSERT_TRUE(StepUntilDone(e, *request)) << c.file;
        auto* b = request->GetBundle();
        ASSERT_NE(b, nullptr) << c.file;
        EXPECT_FALSE(b->IsValid());
        EXPECT_EQ(request->Progress(), 1.f);
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_EQ(lines[0].type, LogType::Error);
        EXPECT_EQ(lines[0].thread, std::this_thread::get_id()) << c.file;
        EXPECT_NE(lines[0].message.find(c.file), std::string::npos) << lines[0].message;
        EXPECT_NE(lines[0].message.find(c.expected), std::string::npos) << lines[0].message;
        // Polling again neither logs again nor changes the answer.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetBundle(), b);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(AsyncLoad, SeveralBundlesAtOnceEachGetTheirOwnContent) {
    TempDir dir;
    const std::vector<std::string> names = {"gamedatas", "textures", "prefabs", "sounds", "others"};
    std::vector<std::shared_ptr<AssetBundleRequest>> requests;
    for (const auto& n : names) {
        BundleWriter w;
        // Large enough to take several read chunks, different per bundle.
        w.Add(n + "-table", AssetType::TextAsset, std::string(600 * 1024 + n.size(), n[0]));
        ASSERT_TRUE(w.WriteFile(dir / (n + ".quelt3d")));
    }
    for (const auto& n : names) requests.push_back(AssetBundle::LoadFromFileAsync(dir / (n + ".quelt3d")));

    Engine e(std::make_unique<ManualClock>());
    LogCapture log;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(StepUntilDone(e, *requests[i])) << names[i];
        auto bundle = requests[i]->TakeBundle();
        ASSERT_TRUE(bundle && bundle->IsValid()) << names[i];
        EXPECT_EQ(bundle->GetName(), names[i]);
        EXPECT_EQ(requests[i]->TakeBundle(), nullptr);
        auto* t = bundle->LoadAsset<TextAsset>(names[i] + "-table");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetText(), std::string(600 * 1024 + names[i].size(), names[i][0]));
    }
    EXPECT_TRUE(log.Errors().empty());
}

// The pictures a bundle lists to decode ahead come with their pixels from the worker, the same
// pixels a first use decodes; a listed name that is no texture, or a picture that will not decode,
// leaves that texture to decode on first use (and to say why then); what no texture took can go.
TEST(AsyncLoad, ListedPicturesArriveDecodedAndTheRestDecodeOnFirstUse) {
    TempDir dir;
    auto red = MakePng(6, 4, [](int x, int y) { return Color32{uint8_t(40 * x), uint8_t(60 * y), 200, 255}; });
    auto garbled = MakePng(8, 8, [](int x, int) { return Color32{uint8_t(x), 0, 0, 255}; });
    for (size_t i = 41; i < 60 && i < garbled.size(); ++i) garbled[i] ^= 0x5a;  // whole chunks, bad image data
    BundleWriter w;
    w.Add("red_tex", AssetType::Texture, std::string_view(reinterpret_cast<const char*>(red.data()), red.size()));
    w.Add("garbled_tex", AssetType::Texture, std::string_view(reinterpret_cast<const char*>(garbled.data()), garbled.size()));
    w.Add("later_tex", AssetType::Texture, std::string_view(reinterpret_cast<const char*>(red.data()), red.size()));
    w.Add("unused_tex", AssetType::Texture, std::string_view(reinterpret_cast<const char*>(red.data()), red.size()));
    w.Add("notes", AssetType::TextAsset, std::string("not a picture"));
    w.Add(AssetBundle::kDecodeAheadName, AssetType::TextAsset, std::string("red_tex\ngarbled_tex\nnotes\nmissing_tex\nunused_tex\nred_tex"));
    ASSERT_TRUE(w.WriteFile(dir / "textures.quelt3d"));

    Engine e(std::make_unique<ManualClock>());
    LogCapture log;
    auto plain = AssetBundle::LoadFromFileAsync(dir / "textures.quelt3d");  // off unless asked for
    ASSERT_TRUE(StepUntilDone(e, *plain));
    EXPECT_EQ(plain->GetBundle()->DecodedTextureBytes(), 0u);
    AssetBundleRequest::SetDecodeAhead(true);
    auto request = AssetBundle::LoadFromFileAsync(dir / "textures.quelt3d");
    AssetBundleRequest::SetDecodeAhead(false);
    ASSERT_TRUE(StepUntilDone(e, *request));
    auto bundle = request->TakeBundle();
    ASSERT_TRUE(bundle && bundle->IsValid());
    const size_t pictureBytes = 6 * 4 * 4;
    EXPECT_EQ(bundle->DecodedTextureBytes(), 2 * pictureBytes) << "red and unused, decoded ahead and not yet taken";

    auto* ahead = bundle->LoadAsset<Texture2D>("red_tex");
    ASSERT_TRUE(ahead);
    EXPECT_TRUE(ahead->PixelsResident()) << "decoded by the worker";
    auto* later = bundle->LoadAsset<Texture2D>("later_tex");
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->PixelsResident()) << "not listed: decoded on first use";
    EXPECT_EQ(ahead->GetPixels32(), later->GetPixels32());
    EXPECT_EQ(ahead->GetPixel32(5, 3), (Color32{200, 180, 200, 255}));
    // Given back once the renderer holds them, decoded again when read, as any picture.
    EXPECT_TRUE(ahead->ReleasePixels());
    EXPECT_EQ(ahead->GetPixels32(), later->GetPixels32());

    auto* garbledTex = bundle->LoadAsset<Texture2D>("garbled_tex");
    ASSERT_TRUE(garbledTex);
    EXPECT_FALSE(garbledTex->PixelsResident());
    EXPECT_TRUE(log.Errors().empty()) << "the worker logs nothing";
    garbledTex->GetPixels32();
    EXPECT_EQ(log.Errors().size(), 1u) << "the bad picture says why when first used";

    EXPECT_EQ(bundle->DropDecodedAhead(), 1u) << "unused_tex";
    EXPECT_EQ(bundle->DropDecodedAhead(), 0u);
    auto* unused = bundle->LoadAsset<Texture2D>("unused_tex");
    ASSERT_TRUE(unused);
    EXPECT_FALSE(unused->PixelsResident());
    EXPECT_EQ(unused->GetPixels32(), later->GetPixels32());
}

TEST(AsyncLoad, DroppingARequestBeforeItIsDoneIsQuietAndSafe) {
    TempDir dir;
    BundleWriter w;
    w.Add("big", AssetType::Binary, std::string(4 * 1024 * 1024, 'x'));
    ASSERT_TRUE(w.WriteFile(dir / "big.quelt3d"));
    LogCapture log;
    for (int i = 0; i < 8; ++i) {
        auto r = AssetBundle::LoadFromFileAsync(dir / "big.quelt3d");
        if (i % 2) r->Progress();
        r.reset();  // cancels and joins whether the worker had started, was reading or was through
    }
    auto r = AssetBundle::LoadFromFileAsync(dir / "big.quelt3d");
    r->Wait();
    EXPECT_TRUE(r->IsDone());
    ASSERT_TRUE(r->GetBundle());
    EXPECT_TRUE(r->GetBundle()->IsValid());
    EXPECT_TRUE(log.Lines().empty());  // a cancelled load is not an error
}

TEST(AsyncLoad, AssetRequestsFollowTheBundle) {
    auto b = AssetBundle::LoadFromMemory(Sample::Writer().Build(), "mem");
    ASSERT_TRUE(b->IsValid());
    LogCapture log;

    auto tex = b->LoadAssetAsync<Texture2D>("atlas");
    EXPECT_EQ(b->LoadedCount(), 0u);  // nothing decoded until the request is polled
    EXPECT_EQ(tex->Progress(), 0.f);
    EXPECT_TRUE(tex->IsDone());
    EXPECT_EQ(tex->Progress(), 1.f);
    EXPECT_EQ(tex->GetAsset<Texture2D>(), b->LoadAsset<Texture2D>("atlas"));
    EXPECT_EQ(tex->GetAsset<TextAsset>(), nullptr);

    auto wrongType = b->LoadAssetAsync<Texture2D>("table");
    EXPECT_TRUE(wrongType->IsDone());
    EXPECT_EQ(wrongType->GetAsset(), nullptr);
    auto missing = b->LoadAssetAsync<TextAsset>("nothing");
    EXPECT_EQ(missing->GetAsset(), nullptr);

    auto orphan = b->LoadAssetAsync<TextAsset>("table");
    b.reset();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_EQ(orphan->GetAsset(), nullptr);
    EXPECT_EQ(tex->GetAsset(), nullptr);  // its texture died with the bundle
    EXPECT_TRUE(log.Lines().empty());
}

// A file is read whole and exactly at every size around the read's chunk and probe boundaries,
// and a cancelled read gives nothing.
TEST(ReadWholeFile, ReadsEverySizeExactly) {
    TempDir dir;
    constexpr size_t kMiB = size_t(1) << 20;
    const size_t sizes[] = {0, 1, 4095, 4096, 4097, kMiB - 1, kMiB, kMiB + 1, kMiB + 4096, 3 * kMiB + 4097};
    for (size_t n : sizes) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 131 + i / 4096);
        auto path = dir / ("f" + std::to_string(n));
        WriteBytes(path, bytes);
        std::vector<uint8_t> out = {1, 2, 3};
        std::string error;
        float last = -1;
        ASSERT_TRUE(ReadWholeFile(path, out, error, nullptr, [&](float f) { last = f; })) << n << ": " << error;
        EXPECT_EQ(out.size(), n);
        EXPECT_TRUE(out == bytes) << n << " bytes";
        if (n >= kMiB) EXPECT_EQ(last, 1.f) << n;
        std::atomic<bool> cancel{true};
        out = {1};
        EXPECT_FALSE(ReadWholeFile(path, out, error, &cancel)) << n;
        EXPECT_EQ(error, "cancelled");
        EXPECT_TRUE(out.empty());
    }
}
