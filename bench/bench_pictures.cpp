// Speed of the picture codecs on a 3000 x 2000 photograph-sized picture:
// decoding and encoding it as JPEG (quality 80, as the create room saves),
// loading it as BMP and as uncompressed TIFF, each beside the cost of only
// reading the file's bytes.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/picture_probe.h"
#include "io/mem.h"

namespace {

constexpr int kW = 3000, kH = 2000;

void put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  for (int k = 0; k < bytes; k++) v.push_back(static_cast<uint8_t>(x >> (8 * k)));
}

// Smooth light and shade with a little grain, as a photograph has: not noise,
// which no JPEG of a real picture resembles.
std::vector<uint8_t> photograph() {
  std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 3);
  uint32_t grain = 12345;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      grain = grain * 1103515245 + 12345;
      int g = static_cast<int>(grain >> 28) - 8;
      double s = std::sin(x * 0.004) * std::cos(y * 0.006);
      uint8_t* q = &p[(static_cast<size_t>(y) * kW + x) * 3];
      q[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(120 + 90 * s) + g, 0, 255));
      q[1] = static_cast<uint8_t>(
          std::clamp(static_cast<int>(110 + 60 * std::sin(x * 0.01 + y * 0.003)) + g, 0, 255));
      q[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(140 - 80 * s) + g, 0, 255));
    }
  return p;
}

struct Files {
  Files() {
    pix_init();
    char tmpl[] = "/tmp/vindral-bench-XXXXXX";
    dir = mkdtemp(tmpl) != nullptr ? tmpl : "/tmp";
    bmp = dir + "/picture.bmp";
    jpg = dir + "/picture.jpg";
    tif = dir + "/picture.tif";
    std::vector<uint8_t> pixels = photograph();

    // BMP: bottom-up rows; 3000 x 3 bytes need no padding.
    std::vector<uint8_t> file = {'B', 'M'};
    put(file, 54 + kW * kH * 3, 4);
    put(file, 0, 4);
    put(file, 54, 4);
    for (uint32_t v : {40u, static_cast<uint32_t>(kW), static_cast<uint32_t>(kH)}) put(file, v, 4);
    put(file, 1, 2);
    put(file, 24, 2);
    for (int k = 0; k < 6; k++) put(file, 0, 4);
    for (int y = kH - 1; y >= 0; y--)
      file.insert(file.end(), pixels.begin() + y * kW * 3, pixels.begin() + (y + 1) * kW * 3);
    FILE* f = std::fopen(bmp.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    // JPEG by the game's own writer.
    pic_load(bmp.c_str());
    pic_save_jpg(jpg.c_str(), 80);
    pic_free();

    // Uncompressed RGB TIFF in strips of 8 rows, as most programs write them.
    TIFF* t = TIFFOpen(tif.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
    std::vector<uint8_t> row(kW * 3);
    for (int y = 0; y < kH; y++) {
      for (int x = 0; x < kW; x++)
        for (int c = 0; c < 3; c++) row[x * 3 + c] = pixels[(static_cast<size_t>(y) * kW + x) * 3 + 2 - c];
      TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(t);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir, bmp, jpg, tif;
};

Files& files() {
  static Files f;
  return f;
}

// Reads the whole file into memory, as any decoder must at least do.
void read_bytes(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(static_cast<size_t>(std::filesystem::file_size(path)));
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

void load(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    if (!pic_load(path.c_str())) state.SkipWithError("the picture did not load");
    pic_free();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}

void BM_JpegReadBytes(benchmark::State& state) { read_bytes(state, files().jpg); }
void BM_JpegDecode(benchmark::State& state) { load(state, files().jpg); }

void BM_JpegEncode(benchmark::State& state) {
  pic_load(files().bmp.c_str());
  std::string out = files().dir + "/encoded.jpg";
  for (auto _ : state) {
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!pic_write_jpg(f, 80)) state.SkipWithError("the picture did not encode");
    std::fclose(f);
  }
  pic_free();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}

void BM_BmpReadBytes(benchmark::State& state) { read_bytes(state, files().bmp); }
void BM_BmpLoad(benchmark::State& state) { load(state, files().bmp); }
void BM_TiffReadBytes(benchmark::State& state) { read_bytes(state, files().tif); }
void BM_TiffLoad(benchmark::State& state) { load(state, files().tif); }

BENCHMARK(BM_JpegReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
