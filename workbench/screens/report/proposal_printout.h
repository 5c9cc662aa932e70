// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Sends the proposal letter to the printer: letterhead, date, customer block, salutation, the
// estimate and its cost, and the signature, ended by a form feed; the printer is told where the
// printout begins and ends. A printer failure stops it where it stands; what was sent stays
// sent.
void PrintProposal(Workbench& wb);

// The estimated cost: the hourly rate times the project hours, in single precision; 6 when it
// lies beyond that range.
float EstimatedCost(const Workbench& wb);
