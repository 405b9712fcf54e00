/*
 * Combines a script with the real route into one planned answer, running at most one of the two
 * callbacks.
 */
#include "RequestPlanner.h"

namespace sandbox {

PlannedAnswer scriptedAnswer(const std::optional<ScriptedReply>& script, const std::function<ApiReply()>& route,
                             const std::function<ApiReply(const ScriptedReply&)>& replacement) {
  if (!script) return {PlannedAnswer::Kind::reply, {}, route()};
  PlannedAnswer answer;
  answer.delay = script->delay;
  answer.heldUntil = script->heldUntil;
  // Close returns before either callback runs, so the route has no effects, yet delay and hold
  // still apply.
  if (script->close) {
    answer.kind = PlannedAnswer::Kind::close;
    return answer;
  }
  answer.reply = script->replacesAnswer() ? replacement(*script) : route();
  if (script->status) answer.reply.status = *script->status;
  if (script->truncate) answer.kind = PlannedAnswer::Kind::truncatedReply;
  return answer;
}

}  // namespace sandbox
