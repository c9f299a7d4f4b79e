// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the windows exist.
int main()
{
    return 0;
}
