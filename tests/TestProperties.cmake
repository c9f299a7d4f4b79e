# SPDX-License-Identifier: GPL-3.0-or-later
# Per-test extras, after the loop in CMakeLists.txt.

# The stand-in server is checked from a plain libcurl client, not from our own request code.
target_link_libraries(TestSimServer PRIVATE CURL::libcurl)
