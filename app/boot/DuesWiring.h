#pragma once

// Puts the dues and expenses screens where other modules open them: the payment accounts
// page behind the sale editor's and the collect sheet's "Please add payment method first"
// and the More menu's "Payment Collection".
void installDuesWiring();
