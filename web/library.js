// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the page's runtime that the program needs beyond what its own code names: SDL's
// sound for the page calls these two.
mergeInto(LibraryManager.library, {
  nf_page_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  nf_page_helpers: function () {},
});
