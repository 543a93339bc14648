#include "vesmo/beam_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "vesmo/ctc.h"
#include "vesmo/log_softmax.h"
#include "vesmo/runaway.h"

namespace velora::vesmo {
namespace {

const float kNeg32 = static_cast<float>(kNeg);

}  // namespace

BeamSearch::BeamSearch(SpecialTokens tokens, int max_positions)
    : special_(std::move(tokens)),
      maxPositions_(max_positions > 0 ? max_positions : kDefaultMaxPositions) {}

Status BeamSearch::begin(std::vector<float> logp, int T, int V, const SearchOptions& options) {
  if (options.beam < 1 || options.beam > kMaxBeam) {
    return fail("Geçersiz ışın genişliği: " + std::to_string(options.beam));
  }
  if (auto checked = check_ctc_input(logp, T, V, {}, special_.pad); !checked) {
    return fail(checked.error());
  }
  // Token ids come from engine.json: every one must index the vocabulary.
  std::vector<int32_t> ids = {special_.pad, special_.bos, special_.eos, special_.cased};
  ids.insert(ids.end(), special_.languages.begin(), special_.languages.end());
  ids.insert(ids.end(), special_.control.begin(), special_.control.end());
  if (options.language != -1) ids.push_back(options.language);
  for (const int32_t id : ids) {
    if (id < 0 || id >= V) {
      return fail("engine.json: belirteç kimliği sözlük dışında (" + std::to_string(id) + "/" +
                  std::to_string(V) + ")");
    }
  }

  logp_ = std::move(logp);
  T_ = T;
  V_ = V;
  beam_ = options.beam;
  ctcWeight_ = options.ctc_weight;
  ctcSeq_ = ctc_greedy_ids(logp_, T, V, special_.pad);

  int64_t max_length = std::min<int64_t>(maxPositions_ - 4, 8 + T / 3);
  if (ctcWeight_ > 0) {
    max_length = std::min(max_length, runaway_bound(static_cast<int64_t>(ctcSeq_.size())));
  }
  max_length = std::max<int64_t>(max_length, 0);
  maxSteps_ = static_cast<int>(max_length) + 2;
  stride_ = maxSteps_ + 2;
  step_ = 0;
  length_ = 1;
  stopped_ = false;

  tokens_.assign(static_cast<std::size_t>(beam_) * stride_, 0);
  nextTokens_.assign(tokens_.size(), 0);
  for (int k = 0; k < beam_; ++k) tokens_[static_cast<std::size_t>(k) * stride_] = special_.bos;
  scores_.assign(beam_, kNeg32);
  scores_[0] = 0.0f;
  finished_.assign(beam_, false);
  languageMask_.assign(V_, kNeg32);
  if (options.language >= 0) {
    languageMask_[options.language] = 0.0f;
  } else {
    for (const int32_t id : special_.languages) languageMask_[id] = 0.0f;
  }
  candidates_.assign(static_cast<std::size_t>(beam_) * V_, 0.0f);
  logprob_.assign(V_, 0.0f);
  scratch_.assign(V_, 0.0f);
  return Done{};
}

void BeamSearch::mask_step(int row, std::span<float> logprob) const {
  if (step_ == 0) {
    for (int v = 0; v < V_; ++v) {
      logprob[v] = static_cast<float>(static_cast<double>(logprob[v]) + languageMask_[v]);
    }
  } else if (step_ == 1) {
    std::fill(logprob.begin(), logprob.end(), kNeg32);
    logprob[special_.cased] = 0.0f;
  } else {
    logprob[special_.pad] = kNeg32;
    logprob[special_.bos] = kNeg32;
    for (const int32_t id : special_.control) logprob[id] = kNeg32;
  }
  // A finished row repeats the end token at no cost, so all rows keep one length.
  if (finished_[row]) {
    std::fill(logprob.begin(), logprob.end(), kNeg32);
    logprob[special_.eos] = 0.0f;
  }
}

Status BeamSearch::feed(std::span<const float> last_logits) {
  if (!running()) return fail("Arama bitti");
  if (last_logits.size() != static_cast<std::size_t>(beam_) * V_) {
    return fail("Kod çözücü çıktısı beklenen boyutta değil (" + std::to_string(last_logits.size()) +
                "/" + std::to_string(static_cast<std::size_t>(beam_) * V_) + ")");
  }
  for (int k = 0; k < beam_; ++k) {
    log_softmax32(last_logits.subspan(static_cast<std::size_t>(k) * V_, V_), logprob_, scratch_);
    mask_step(k, logprob_);
    float* row = candidates_.data() + static_cast<std::size_t>(k) * V_;
    const double score = scores_[k];
    for (int v = 0; v < V_; ++v) row[v] = static_cast<float>(score + logprob_[v]);
  }

  // The K best, best first; on a tie the lower row, then the lower token, ranks first.
  std::vector<Candidate> best(beam_, {-std::numeric_limits<float>::infinity(), 0, 0});
  for (int k = 0; k < beam_; ++k) {
    const float* row = candidates_.data() + static_cast<std::size_t>(k) * V_;
    for (int v = 0; v < V_; ++v) {
      const float s = row[v];
      if (!(s > best.back().score)) continue;
      int pos = beam_ - 1;
      while (pos > 0 && best[pos - 1].score < s) {
        best[pos] = best[pos - 1];
        --pos;
      }
      best[pos] = {s, k, v};
    }
  }

  std::vector<bool> finished(beam_);
  for (int i = 0; i < beam_; ++i) {
    const Candidate& c = best[i];
    const int32_t* source = tokens_.data() + static_cast<std::size_t>(c.row) * stride_;
    int32_t* target = nextTokens_.data() + static_cast<std::size_t>(i) * stride_;
    std::copy(source, source + length_, target);
    target[length_] = c.token;
    finished[i] = finished_[c.row] || c.token == special_.eos;
    scores_[i] = c.score;
  }
  tokens_.swap(nextTokens_);
  finished_ = std::move(finished);
  ++length_;
  ++step_;
  if (step_ >= 4 && std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; })) {
    stopped_ = true;
  }
  return Done{};
}

std::vector<int32_t> BeamSearch::hypothesis(int row) const {
  const int32_t* tokens = tokens_.data() + static_cast<std::size_t>(row) * stride_;
  std::vector<int32_t> ids;
  for (int i = kPrefixLength; i < length_ && tokens[i] != special_.eos; ++i)
    ids.push_back(tokens[i]);
  return ids;
}

SearchResult BeamSearch::finish() const {
  const auto language_of = [&](int row) {
    return length_ > 1 ? tokens_[static_cast<std::size_t>(row) * stride_ + 1] : -1;
  };
  std::vector<std::vector<int32_t>> hypotheses(beam_);
  std::vector<double> totals(beam_);
  for (int k = 0; k < beam_; ++k) {
    hypotheses[k] = hypothesis(k);
    const double length = static_cast<double>(hypotheses[k].size()) + 1;
    double total = scores_[k];
    if (ctcWeight_ > 0) {
      total = (1 - ctcWeight_) * total -
              ctcWeight_ * ctc_nll(logp_, T_, V_, hypotheses[k], special_.pad);
    }
    totals[k] = std::isfinite(total) ? total / std::max(length, 1.0)
                                     : -std::numeric_limits<double>::infinity();
  }
  std::vector<int> order(beam_);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return totals[a] > totals[b]; });

  if (!(ctcWeight_ > 0)) return {hypotheses[order[0]], language_of(order[0])};
  const auto ctc_length = static_cast<int64_t>(ctcSeq_.size());
  // CTC heard (almost) nothing: a longer attention reading is invented text.
  if (ctc_length <= 1 && static_cast<int64_t>(hypotheses[order[0]].size()) > ctc_length + 1) {
    return {{}, language_of(0)};
  }
  for (const int k : order) {
    if (std::isfinite(totals[k]) && !is_runaway(hypotheses[k], ctc_length)) {
      return {hypotheses[k], language_of(k)};
    }
  }
  return {ctcSeq_, language_of(0)};
}

}  // namespace velora::vesmo
