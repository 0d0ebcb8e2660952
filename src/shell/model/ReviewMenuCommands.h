#pragma once

#include "shell/model/ApplicationMenuModel.h"

namespace marrowby {

class ReviewWorkspace;
class TimeSource;

// Runs a review command of the menus (Work, Find, Show Inspector) on the review workspace and
// its model. Returns false for a command that is not a review command. The edits run as
// tasks that show any refusal in the workspace's command notice once they are over.
bool runReviewMenuCommand(ReviewWorkspace& workspace, ApplicationCommand command,
                          const TimeSource& clock);

} // namespace marrowby
