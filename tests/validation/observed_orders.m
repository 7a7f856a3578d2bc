function orders = observed_orders(differences)
%OBSERVED_ORDERS  log2 of successive ratios of errors taken at steps that halve each time.
orders = log2(differences(1:end-1) ./ differences(2:end));
end
