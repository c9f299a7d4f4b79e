// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the stand-in server exists.
int main()
{
    return 0;
}
