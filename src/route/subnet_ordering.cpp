// The re-route order of one cluster's subnets.

#include "route/subnet_ordering.h"

#include <algorithm>
#include <iostream>

void Tarvo::orderSubnetsToRip(std::vector<SubNetIdType>& subNetsToRip,
                              const std::vector<std::pair<SubNetIdType, bool>>& subnetsToRip,
                              double groupRatio, double groupOFRatio, bool stuck) const {
    if (subNetsToRip.empty()) return;
    if (groupRatio > 0.5 && groupOFRatio >= 1.1) {
        // The median is taken from the candidate list, which holds every
        // subnet to re-route at least once.
        const size_t median = subNetsToRip.size() / 2;
        TARVO_ASSERT(median < subnetsToRip.size());
        const int medLen = int(SubNetBox(nets, subnetsToRip[median].first).halfPerimeter());
        std::sort(subNetsToRip.begin(), subNetsToRip.end(), CompareByMedianBox(nets, medLen));
    } else if (stuck) {
        std::cout << "Trying ordering by internal points" << std::endl;
        std::sort(subNetsToRip.begin(), subNetsToRip.end(), CompareByInternalPins(nets, tiles));
    } else {
        std::sort(subNetsToRip.begin(), subNetsToRip.end(), CompareByBox(nets));
    }
}
