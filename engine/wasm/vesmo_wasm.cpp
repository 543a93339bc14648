// The C interface of the engine core for its WebAssembly build: plain functions over handles,
// so the JavaScript side needs no generated glue. A function that fails returns null (or 0)
// and leaves its message for vesmo_error().
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velora/sha256.h"
#include "vesmo/beam_search.h"
#include "vesmo/chunks.h"
#include "vesmo/ctc.h"
#include "vesmo/fbank.h"
#include "vesmo/features.h"
#include "vesmo/model_tables.h"
#include "vesmo/npy.h"
#include "vesmo/speech_pieces.h"
#include "vesmo/zip.h"

using namespace velora;
using namespace velora::vesmo;

namespace {

std::string last_error;

template <class T>
T* keep(Result<T> result) {
  if (!result) {
    last_error = result.error();
    return nullptr;
  }
  return std::make_unique<T>(std::move(result).value()).release();
}

template <class T>
void drop(T* handle) {
  std::unique_ptr<T> owned(handle);
}

template <class T>
T* give(T value) {
  return std::make_unique<T>(std::move(value)).release();
}

std::span<const uint8_t> bytes_at(const uint8_t* data, size_t size) {
  return {data, size};
}

struct Ids {
  std::vector<int32_t> ids;
  int32_t language = -1;
};

struct Text {
  std::string utf8;
};

// The core's numbers the JavaScript side needs, under the names it reads them by, so that each
// is written down once, in the headers.
struct Constant {
  std::string_view name;
  double value;
};

constexpr SearchOptions kSearchDefaults{};
constexpr Constant kConstants[] = {
    {"SAMPLE_RATE", kSampleRate},
    {"WIN", kWin},
    {"TAIL_PAD_SAMPLES", static_cast<double>(kTailPadSamples)},
    {"FEATURE_WIDTH", kFeatureWidth},
    {"DEFAULT_BEAM", kSearchDefaults.beam},
    {"CTC_WEIGHT", kSearchDefaults.ctc_weight},
};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* vesmo_alloc(size_t size) {
  return std::malloc(size ? size : 1);
}
EMSCRIPTEN_KEEPALIVE void vesmo_free(void* pointer) {
  std::free(pointer);
}
EMSCRIPTEN_KEEPALIVE const char* vesmo_error() {
  return last_error.c_str();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_error_length() {
  return last_error.size();
}

// Constants
EMSCRIPTEN_KEEPALIVE int vesmo_constant_count() {
  return static_cast<int>(std::size(kConstants));
}
EMSCRIPTEN_KEEPALIVE const char* vesmo_constant_name(int i) {
  return kConstants[i].name.data();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_constant_name_length(int i) {
  return kConstants[i].name.size();
}
EMSCRIPTEN_KEEPALIVE double vesmo_constant_value(int i) {
  return kConstants[i].value;
}

// Archives
EMSCRIPTEN_KEEPALIVE std::vector<ZipMember>* vesmo_zip_list(const uint8_t* data, size_t size) {
  return keep(list_zip_members(bytes_at(data, size)));
}
EMSCRIPTEN_KEEPALIVE int vesmo_zip_count(const std::vector<ZipMember>* zip) {
  return static_cast<int>(zip->size());
}
EMSCRIPTEN_KEEPALIVE const char* vesmo_zip_name(const std::vector<ZipMember>* zip, int i) {
  return (*zip)[i].name.data();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_zip_name_length(const std::vector<ZipMember>* zip, int i) {
  return (*zip)[i].name.size();
}
EMSCRIPTEN_KEEPALIVE int vesmo_zip_method(const std::vector<ZipMember>* zip, int i) {
  return (*zip)[i].method;
}
// The member's data as an offset into the archive buffer that was listed.
EMSCRIPTEN_KEEPALIVE size_t vesmo_zip_offset(const std::vector<ZipMember>* zip, int i,
                                             const uint8_t* archive) {
  return static_cast<size_t>((*zip)[i].data.data() - archive);
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_zip_size(const std::vector<ZipMember>* zip, int i) {
  return (*zip)[i].data.size();
}
EMSCRIPTEN_KEEPALIVE void vesmo_zip_free(std::vector<ZipMember>* zip) {
  drop(zip);
}

// Arrays
EMSCRIPTEN_KEEPALIVE NpyArray* vesmo_npy_parse(const uint8_t* data, size_t size) {
  return keep(parse_npy(bytes_at(data, size)));
}
EMSCRIPTEN_KEEPALIVE int vesmo_npy_item_size(const NpyArray* array) {
  return array->type == NpyArray::Type::Float32 ? 4 : 8;
}
EMSCRIPTEN_KEEPALIVE const void* vesmo_npy_data(const NpyArray* array) {
  return array->type == NpyArray::Type::Float32 ? static_cast<const void*>(array->f32.data())
                                                : static_cast<const void*>(array->f64.data());
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_npy_count(const NpyArray* array) {
  return array->count();
}
EMSCRIPTEN_KEEPALIVE int vesmo_npy_ndim(const NpyArray* array) {
  return static_cast<int>(array->shape.size());
}
EMSCRIPTEN_KEEPALIVE double vesmo_npy_dim(const NpyArray* array, int i) {
  return static_cast<double>(array->shape[i]);
}
EMSCRIPTEN_KEEPALIVE void vesmo_npy_free(NpyArray* array) {
  drop(array);
}

// Model tables
EMSCRIPTEN_KEEPALIVE ModelTables* vesmo_tables_from_npy(const uint8_t* window, size_t window_size,
                                                        const uint8_t* mel, size_t mel_size,
                                                        const uint8_t* gates, size_t gates_size,
                                                        const uint8_t* embed, size_t embed_size) {
  return keep(model_tables_from_npy(bytes_at(window, window_size), bytes_at(mel, mel_size),
                                    bytes_at(gates, gates_size), bytes_at(embed, embed_size)));
}
EMSCRIPTEN_KEEPALIVE const double* vesmo_tables_window(const ModelTables* t) {
  return t->window.data();
}
EMSCRIPTEN_KEEPALIVE const double* vesmo_tables_mel(const ModelTables* t) {
  return t->mel.data();
}
EMSCRIPTEN_KEEPALIVE int vesmo_tables_mel_rows(const ModelTables* t) {
  return t->mel_rows;
}
EMSCRIPTEN_KEEPALIVE int vesmo_tables_mel_cols(const ModelTables* t) {
  return t->mel_cols;
}
EMSCRIPTEN_KEEPALIVE const float* vesmo_tables_gates(const ModelTables* t) {
  return t->gates.data();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_tables_gate_count(const ModelTables* t) {
  return t->gates.size();
}
EMSCRIPTEN_KEEPALIVE const float* vesmo_tables_pass_embed(const ModelTables* t) {
  return t->pass_embed.data();
}
EMSCRIPTEN_KEEPALIVE int vesmo_tables_pass_count(const ModelTables* t) {
  return t->pass_count;
}
EMSCRIPTEN_KEEPALIVE int vesmo_tables_pass_dim(const ModelTables* t) {
  return t->pass_dim;
}
EMSCRIPTEN_KEEPALIVE void vesmo_tables_free(ModelTables* t) {
  drop(t);
}

// Features
EMSCRIPTEN_KEEPALIVE Fbank* vesmo_fbank_new(const double* window, size_t window_size,
                                            const double* mel, size_t mel_size, int mel_rows,
                                            int mel_cols) {
  return keep(Fbank::create({window, window_size}, {mel, mel_size}, mel_rows, mel_cols));
}
EMSCRIPTEN_KEEPALIVE Features* vesmo_fbank_compute(Fbank* fbank, const float* wav, size_t size) {
  return give(fbank->compute({wav, size}));
}
EMSCRIPTEN_KEEPALIVE const float* vesmo_features_data(const Features* f) {
  return f->data.data();
}
EMSCRIPTEN_KEEPALIVE int vesmo_features_frames(const Features* f) {
  return f->frames;
}
EMSCRIPTEN_KEEPALIVE void vesmo_features_free(Features* f) {
  drop(f);
}
EMSCRIPTEN_KEEPALIVE void vesmo_fbank_free(Fbank* fbank) {
  drop(fbank);
}

EMSCRIPTEN_KEEPALIVE std::vector<Range>* vesmo_chunks(const float* audio, size_t size) {
  return keep(chunks({audio, size}));
}
EMSCRIPTEN_KEEPALIVE int vesmo_ranges_count(const std::vector<Range>* r) {
  return static_cast<int>(r->size());
}
EMSCRIPTEN_KEEPALIVE double vesmo_ranges_begin(const std::vector<Range>* r, int i) {
  return static_cast<double>((*r)[i].begin);
}
EMSCRIPTEN_KEEPALIVE double vesmo_ranges_end(const std::vector<Range>* r, int i) {
  return static_cast<double>((*r)[i].end);
}
EMSCRIPTEN_KEEPALIVE void vesmo_ranges_free(std::vector<Range>* r) {
  drop(r);
}

// Vocabulary
EMSCRIPTEN_KEEPALIVE SpeechPieces* vesmo_pieces_new(const uint8_t* data, size_t size) {
  return keep(SpeechPieces::parse(bytes_at(data, size)));
}
EMSCRIPTEN_KEEPALIVE int vesmo_pieces_size(const SpeechPieces* p) {
  return static_cast<int>(p->size());
}
EMSCRIPTEN_KEEPALIVE const char* vesmo_pieces_text(const SpeechPieces* p, int id) {
  return p->piece(id).data();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_pieces_text_length(const SpeechPieces* p, int id) {
  return p->piece(id).size();
}
EMSCRIPTEN_KEEPALIVE int vesmo_pieces_byte(const SpeechPieces* p, int id) {
  return p->byte_value(id);
}
EMSCRIPTEN_KEEPALIVE Text* vesmo_pieces_decode(const SpeechPieces* p, const int32_t* ids,
                                               size_t count, const int32_t* control,
                                               size_t control_count) {
  return give(Text{p->decode({ids, count}, {control, control_count})});
}
EMSCRIPTEN_KEEPALIVE void vesmo_pieces_free(SpeechPieces* p) {
  drop(p);
}

EMSCRIPTEN_KEEPALIVE const char* vesmo_text_data(const Text* t) {
  return t->utf8.data();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_text_length(const Text* t) {
  return t->utf8.size();
}
EMSCRIPTEN_KEEPALIVE void vesmo_text_free(Text* t) {
  drop(t);
}

// CTC
EMSCRIPTEN_KEEPALIVE Ids* vesmo_ctc_greedy(const float* logp, size_t size, int T, int V,
                                           int blank) {
  if (const Status s = check_ctc_input({logp, size}, T, V, {}, blank); !s) {
    last_error = s.error();
    return nullptr;
  }
  return give(Ids{ctc_greedy_ids({logp, size}, T, V, blank)});
}

EMSCRIPTEN_KEEPALIVE const int32_t* vesmo_ids_data(const Ids* ids) {
  return ids->ids.data();
}
EMSCRIPTEN_KEEPALIVE size_t vesmo_ids_count(const Ids* ids) {
  return ids->ids.size();
}
EMSCRIPTEN_KEEPALIVE int vesmo_ids_language(const Ids* ids) {
  return ids->language;
}
EMSCRIPTEN_KEEPALIVE void vesmo_ids_free(Ids* ids) {
  drop(ids);
}

// Beam search
struct Search {
  BeamSearch search;
  std::vector<float> logits;  // rows x V, filled by the caller before each feed
};

EMSCRIPTEN_KEEPALIVE Search* vesmo_beam_new(int pad, int bos, int eos, int cased,
                                            const int32_t* languages, size_t language_count,
                                            const int32_t* control, size_t control_count,
                                            int max_positions) {
  SpecialTokens tokens{pad,
                       bos,
                       eos,
                       cased,
                       {languages, languages + language_count},
                       {control, control + control_count}};
  return give(Search{BeamSearch(std::move(tokens), max_positions), {}});
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_begin(Search* s, const float* logp, size_t size, int T, int V,
                                          int beam, int language, double ctc_weight) {
  const Status status = s->search.begin({logp, logp + size}, T, V, {beam, language, ctc_weight});
  if (!status) {
    last_error = status.error();
    return 0;
  }
  s->logits.assign(static_cast<size_t>(beam) * V, 0.0f);
  return 1;
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_running(const Search* s) {
  return s->search.running();
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_rows(const Search* s) {
  return s->search.rows();
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_stride(const Search* s) {
  return s->search.stride();
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_length(const Search* s) {
  return s->search.length();
}
EMSCRIPTEN_KEEPALIVE const int32_t* vesmo_beam_tokens(const Search* s) {
  return s->search.tokens().data();
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_steps_done(const Search* s) {
  return s->search.steps_done();
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_max_steps(const Search* s) {
  return s->search.max_steps();
}
EMSCRIPTEN_KEEPALIVE float* vesmo_beam_logits(Search* s) {
  return s->logits.data();
}
EMSCRIPTEN_KEEPALIVE int vesmo_beam_feed(Search* s) {
  const Status status = s->search.feed(s->logits);
  if (!status) last_error = status.error();
  return status.ok();
}
EMSCRIPTEN_KEEPALIVE Ids* vesmo_beam_finish(const Search* s) {
  SearchResult result = s->search.finish();
  return give(Ids{std::move(result.ids), result.language});
}
EMSCRIPTEN_KEEPALIVE void vesmo_beam_free(Search* s) {
  drop(s);
}

// Digests
EMSCRIPTEN_KEEPALIVE Sha256* vesmo_sha256_new() {
  return give(Sha256());
}
EMSCRIPTEN_KEEPALIVE void vesmo_sha256_update(Sha256* h, const uint8_t* data, size_t size) {
  h->update(bytes_at(data, size));
}
// Finishes and frees the hash; writes 32 bytes to `out`.
EMSCRIPTEN_KEEPALIVE void vesmo_sha256_finish(Sha256* h, uint8_t* out) {
  const auto digest = h->finish();
  std::memcpy(out, digest.data(), digest.size());
  drop(h);
}

}  // extern "C"
