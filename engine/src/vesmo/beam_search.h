// Attention beam search as a step machine: the caller runs the decoder on tokens() and feeds
// the logits back, so it may wait for the decoder between steps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "velora/result.h"

namespace velora::vesmo {

inline constexpr int kDefaultMaxPositions = 448;  // decoder positions (tokens)
inline constexpr int kPrefixLength = 3;           // tokens: start, language and style
inline constexpr int kMaxBeam = 64;               // hypotheses

struct SpecialTokens {
  int32_t pad = 0;                 // token id; also the CTC blank
  int32_t bos = 2;                 // token id
  int32_t eos = 3;                 // token id
  int32_t cased = -1;              // token id of the style forced at the second step
  std::vector<int32_t> languages;  // every language token
  std::vector<int32_t> control;    // language tokens, then style tokens
};

struct SearchOptions {
  int beam = 5;             // hypotheses kept per step (1 to kMaxBeam)
  int32_t language = -1;    // token id of the forced language; -1 lets the decoder choose among all
  double ctc_weight = 0.3;  // share of the CTC score in a hypothesis' score (0 to 1)
};

struct SearchResult {
  std::vector<int32_t> ids;  // text tokens, without prefix and end token
  int32_t language = -1;     // language token of the chosen row (of row 0 when none is)
};

class BeamSearch {
 public:
  // max_positions <= 0 means the default of 448.
  BeamSearch(SpecialTokens tokens, int max_positions);

  // logp: the CTC log-probabilities, T x V. Fails when a special token or the language lies
  // outside the vocabulary, or the beam is not 1..64.
  Status begin(std::vector<float> logp, int T, int V, const SearchOptions& options);

  bool running() const { return step_ < maxSteps_ && !stopped_; }
  int rows() const { return beam_; }
  int stride() const { return stride_; }
  int length() const { return length_; }                       // valid tokens of every row
  std::span<const int32_t> tokens() const { return tokens_; }  // rows x stride
  int steps_done() const { return step_; }
  int max_steps() const { return maxSteps_; }
  int vocabulary() const { return V_; }

  // The decoder's logits at position length() - 1 of every row: rows x V.
  Status feed(std::span<const float> last_logits);

  SearchResult finish() const;

 private:
  struct Candidate {
    float score;
    int row;
    int32_t token;
  };

  void mask_step(int row, std::span<float> logprob) const;
  std::vector<int32_t> hypothesis(int row) const;

  SpecialTokens special_;
  int maxPositions_;

  std::vector<float> logp_;
  int T_ = 0;
  int V_ = 0;
  int beam_ = 0;
  double ctcWeight_ = 0;
  std::vector<int32_t> ctcSeq_;
  int maxSteps_ = 0;
  int stride_ = 0;
  int step_ = 0;
  int length_ = 0;
  bool stopped_ = false;

  std::vector<int32_t> tokens_;
  std::vector<int32_t> nextTokens_;
  std::vector<float> scores_;
  std::vector<bool> finished_;
  std::vector<float> languageMask_;
  std::vector<float> candidates_;  // rows x V
  std::vector<float> logprob_;
  std::vector<float> scratch_;
};

}  // namespace velora::vesmo
