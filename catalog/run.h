// Running steps on pixels. Every host passes one gate, prepare(), which decides what a step does
// to a picture of a given size: its values, its selection, the output's size and whether the
// output needs a buffer apart from the input. run() then calls the library, chains run step
// after step, and a Session keeps a preview's workspace while a slider moves.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "catalog/chain.h"
#include "catalog/effects.h"
#include "catalog/pixels.h"
#include "catalog/selection.h"

namespace fxcat {

// A step made ready for a width x height picture.
struct Prepared {
  const Effect* effect = nullptr;
  Values values{};
  int32_t width = 0, height = 0;
  int32_t out_width = 0, out_height = 0;
  bool selected = false;
  Selection selection;  // when selected
  // The output needs a buffer apart from the input: the effect changes the size, reads its source
  // as it writes, or (under a selection) takes its unselected pixels back from the source.
  bool apart = false;
  // The step's words were accepted and the effect itself refused them: hosts name the effect in
  // such a message, as they do in the library's refusals.
  bool refused_by_effect = false;
};

// Makes `step` ready for a width x height picture. Its selection request must hold the mask a
// --mask names (the host reads the file). Returns why the step cannot run, or "".
std::string prepare(const Step& step, int32_t width, int32_t height, Prepared& out);

// Runs a prepared step on `src` (width x height) into `dst` (out_width x out_height), which may be
// `src` unless `apart`. Effects that use module-wide state are serialised by a lock per state.
std::string run(const Prepared& step, const uint32_t* src, uint32_t* dst);

// Runs the steps in order on `pixels` (width x height), each prepared for the picture it
// receives, in place where the step allows and through a second buffer where it does not. On
// failure the pixels are those of the last step that ran.
std::string run_chain(std::span<const Step> steps, Pixels& pixels, int32_t& width, int32_t& height);
// The same on the picture at `src` (width x height), which stays as it is: the result goes to
// `pixels`, which must not overlap it. The first step reads `src` where it lies, so a host that
// keeps a picture to run steps on many times copies it only as the steps write it.
std::string run_chain(std::span<const Step> steps, const uint32_t* src, Pixels& pixels,
                      int32_t& width, int32_t& height);

// A library result code in a host's words: "" for success.
std::string result_code(int64_t code);

// A slider drag over an effect with stages: begin builds the library's workspace, each preview
// runs only the preview stage and gives the pixels run() gives for its values, and end (or the
// destructor) releases the workspace. The picture handed to begin must stay as it is until the
// end.
//
// The workspace is module-wide state: the library holds one at a time. Each call takes the lock
// of the effect's state for its own length only, so sessions in one thread or several, and runs
// of effects with that state, may come in any order: a session whose workspace another call
// replaced builds it again, from its picture and selection, at its next preview. Previews of one
// session may run in several threads at once; end must not run during them.
class Session {
 public:
  Session() = default;
  ~Session() { end(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Ends any session in progress and begins one on `src` with `step`, whose effect must have
  // stages.
  std::string begin(const Prepared& step, const uint32_t* src);
  // One slider position into `dst`, width x height pixels apart from the picture.
  std::string preview(const Values& values, uint32_t* dst) const;
  void end();
  const Effect* effect() const { return step_.effect; }

 private:
  Prepared step_;  // as begun; each preview takes its values
  const uint32_t* src_ = nullptr;
  uint64_t id_ = 0;
};

}  // namespace fxcat
